#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

#include <functional>

namespace ksbcc {

// One row of the camera list. Declared relocatable below: a server answering out of order
// inserts its cameras in the middle, and the rows after it then move by one memmove.
struct CameraListRow {
    QString key;
    QString text;
    QString imageKey;
    bool checked = false;
};

// The camera list beside the tree: one checkable row per camera of every answering server, keyed
// like the camera's tree node. The refresh fills it; "Show selected cameras" reads the ticks.
class CameraListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole + 1, ImageKeyRole };
    using IconProvider = std::function<QVariant(const QString &imageKey)>;

    explicit CameraListModel(QObject *parent = nullptr);

    // False when the key is already listed or empty.
    bool addCamera(const QString &key, const QString &text, const QString &imageKey = QStringLiteral("camera"));
    // The same at a given row (the refresh lists servers in tree order whatever order they answer in).
    bool insertCamera(int row, const QString &key, const QString &text, const QString &imageKey = QStringLiteral("camera"));
    struct NewCamera {
        QString key;
        QString text;
    };
    // Several at a row in one insertion, in order; keys already listed (or repeated) are left out.
    // Returns how many were listed.
    int insertCameras(int row, const QList<NewCamera> &cameras, const QString &imageKey = QStringLiteral("camera"));
    bool removeCamera(const QString &key);
    void clear();

    bool contains(const QString &key) const { return m_rowOf.contains(key); }
    int count() const { return int(m_rows.size()); }
    // Room for this many cameras in all (see ServerTreeModel::reserve).
    void reserve(int cameras) { m_rowOf.reserve(cameras); }
    QStringList keys() const;
    QString text(const QString &key) const;
    void setText(const QString &key, const QString &text);
    bool checked(const QString &key) const;
    void setChecked(const QString &key, bool checked);
    // Ticked cameras, top to bottom.
    QStringList checkedKeys() const;

    void setIconProvider(IconProvider provider) { m_iconProvider = std::move(provider); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    using Row = CameraListRow;
    // Rows from `row` on have moved: their entries in m_rowOf are put right when next needed, so
    // a burst of insertions near the top does not renumber the rows below once for each.
    void movedFrom(int row);
    int rowOf(const QString &key) const;

    QList<Row> m_rows;
    // Every listed key; the row is right for rows before m_rowsKnown.
    mutable QHash<QString, int> m_rowOf;
    mutable int m_rowsKnown = 0;
    IconProvider m_iconProvider;
};

} // namespace ksbcc

Q_DECLARE_TYPEINFO(ksbcc::CameraListRow, Q_RELOCATABLE_TYPE);
