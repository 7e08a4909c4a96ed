/*
 * Builds the left column from top to bottom: a hidden find field, the server tree, the server tool
 * bar, the camera list and the "Show selected cameras" button. Text typed in the find field goes
 * straight to the tree's filter. Escape closes the field, and Enter or Down moves to the tree's
 * first match. openFind and closeFind wrap showing and hiding the field with the tree's
 * prepareFind and releaseFind.
 */
#include "app/ServersPanel.h"

#include "app/MainToolbar.h"
#include "servers/CameraListModel.h"
#include "servers/ui/ServerTreeView.h"
#include "support/Translate.h"

#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QPushButton>
#include <QVBoxLayout>

namespace ksbcc {

ServersPanel::ServersPanel(ServerTreeModel *tree, CameraListModel *cameras, QWidget *parent)
    : QWidget(parent)
    , m_find(new QLineEdit(this))
    , m_tree(new ServerTreeView(tree, this))
    , m_sToolbar(new KeyedToolbar(QStringLiteral("sToolbar"), this))
    , m_cameras(new QListView(this))
    , m_seeCameras(new QPushButton(this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ServersPic"));
    // Fills the tool bar with the keyed buttons that Master::onServerButton acts on.
    buildServerToolbar(*m_sToolbar);

    m_cameras->setObjectName(QStringLiteral("OnlyCameras"));
    m_cameras->setModel(cameras);
    m_cameras->setIconSize(QSize(16, 16));
    m_cameras->setUniformItemSizes(true);
    m_cameras->setDragEnabled(true);
    m_cameras->setDragDropMode(QAbstractItemView::DragOnly);

    m_seeCameras->setObjectName(QStringLiteral("SeeCameras"));
    m_seeCameras->setText(Translate(QStringLiteral("Show selected cameras")));

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_find->setObjectName(QStringLiteral("treeFind"));
    m_find->setPlaceholderText(Translate(QStringLiteral("Find in the tree")));
    m_find->setClearButtonEnabled(true);
    // The field stays hidden until openFind shows it.
    m_find->hide();
    connect(m_find, &QLineEdit::textChanged, m_tree, &ServerTreeView::setFilterText);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_find);
    // As widget shortcuts, Escape and Down act only while the find field has focus, so the tree's
    // own arrow keys keep working.
    escape->setContext(Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this, &ServersPanel::closeFind);
    // Down or Enter goes from the field to the first node it found.
    connect(m_find, &QLineEdit::returnPressed, m_tree, &ServerTreeView::focusFirstMatch);
    auto *down = new QShortcut(QKeySequence(Qt::Key_Down), m_find);
    down->setContext(Qt::WidgetShortcut);
    connect(down, &QShortcut::activated, m_tree, &ServerTreeView::focusFirstMatch);

    m_layout->addWidget(m_find, 0);
    // Stretches 66 and 33 split the height about two to one between the tree and the list; when
    // the list and the button are hidden, the tree takes the rest because every other item has
    // stretch 0.
    m_layout->addWidget(m_tree, 66);
    m_layout->addWidget(m_sToolbar, 0);
    m_layout->addWidget(m_cameras, 33);
    m_layout->addWidget(m_seeCameras, 0);
}

void ServersPanel::openFind()
{
    // The tree is prepared before the field appears and before the first textChanged can reach
    // setFilterText.
    m_tree->prepareFind();
    m_find->show();
    m_find->setFocus(Qt::ShortcutFocusReason);
    // Selecting the text lets the first key typed replace it.
    m_find->selectAll();
}

void ServersPanel::closeFind()
{
    // Clearing first sends an empty text to setFilterText before the tree releases the find and
    // takes the focus back.
    m_find->clear();
    m_find->hide();
    m_tree->releaseFind();
    m_tree->setFocus(Qt::OtherFocusReason);
}

void ServersPanel::setCameraListShown(bool shown)
{
    // The flag is kept apart from the widgets' visibility, which also reads false while the whole
    // panel is hidden.
    m_cameraListShown = shown;
    m_cameras->setVisible(shown);
    m_seeCameras->setVisible(shown);
}

} // namespace ksbcc
