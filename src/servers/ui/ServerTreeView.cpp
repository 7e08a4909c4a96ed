#include "servers/ui/ServerTreeView.h"

#include "servers/ServerTreeModel.h"
#include "servers/TreeFilterModel.h"
#include "servers/TreePlaceKeeper.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace ksbcc {

namespace {

// A zero-time timer under way fires on the next turn anyway. Starting it again would walk Qt's
// list of timers, which holds one per request in flight while a large fleet answers.
void startUnlessPending(QTimer *timer)
{
    if (!timer->isActive())
        timer->start();
}

} // namespace

ServerTreeView::ServerTreeView(ServerTreeModel *model, QWidget *parent)
    : QTreeView(parent)
    , m_model(model)
    , m_filter(new TreeFilterModel(this))
    , m_expandAll(new QTimer(this))
    , m_place(new TreePlaceKeeper(*model, this))
    , m_keepTop(new QTimer(this))
    , m_reopenLater(new QTimer(this))
{
    setObjectName(QStringLiteral("Servers"));
    m_filter->setSourceModel(model);
    // Before the view's own watch, which forgets the rows as the reset begins.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &ServerTreeView::rememberTop);
    setModel(model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);

    // While filtering, every match stays in view as answers add nodes; one pass per burst.
    m_expandAll->setSingleShot(true);
    m_expandAll->setInterval(0);
    connect(m_expandAll, &QTimer::timeout, this, [this] {
        if (!isFiltering())
            return;
        m_syncing = true;
        openMatches();
        m_syncing = false;
    });
    const auto expandAll = [this] { startUnlessPending(m_expandAll); };
    connect(m_filter, &QAbstractItemModel::rowsInserted, m_expandAll, expandAll);
    connect(m_filter, &QAbstractItemModel::modelReset, m_expandAll, expandAll);
    connect(m_filter, &QAbstractItemModel::layoutChanged, m_expandAll, expandAll);

    connect(model, &ServerTreeModel::expandedChanged, this, [this](const QString &key, bool expanded) {
        if (m_syncing || isFiltering())
            return;
        const QModelIndex idx = m_model->indexForKey(key);
        if (idx.isValid() && (!expanded || m_model->hasChildren(idx)))
            setExpanded(idx, expanded);
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &idx) {
        if (m_syncing || isFiltering())
            return;
        m_syncing = true;
        m_model->setExpanded(keyAt(idx), true);
        m_syncing = false;
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &idx) {
        if (m_syncing || isFiltering())
            return;
        m_syncing = true;
        m_model->setExpanded(keyAt(idx), false);
        m_syncing = false;
    });
    // A node without rows is kept closed (openFlagged), so its first rows are no layout of the
    // whole tree; one the view still has open with none (its rows were all removed) is closed
    // here while they go in and opened again with them, the same way.
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &parent) {
        if (isFiltering() || !parent.isValid() || m_model->rowCount(parent) > 0 || !isExpanded(parent))
            return;
        m_syncing = true;
        collapse(parent);
        m_syncing = false;
        m_reopen = parent;
    });
    // Nodes added with their flag already set (rebuilt branches, added whole) open as they appear,
    // and a flagged node opens with its first rows (it stays closed while it has none).
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        const bool firstRows = parent.isValid() && m_model->rowCount(parent) == last - first + 1;
        const bool reopen = parent.isValid()
            && (parent == m_reopen || (firstRows && m_model->isExpandedAt(parent) && !isExpanded(parent)));
        m_reopen = QPersistentModelIndex();
        if (isFiltering())
            return;
        if (reopen) {
            // Its new rows open with it: hidden rows opened one by one cost a search of every row
            // shown, each.
            m_toReopen.append(QPersistentModelIndex(parent));
            if (!m_reopenLater->isActive()) {
                const qint64 since = m_lastReopen.isValid() ? m_lastReopen.elapsed() : kReopenMs;
                m_reopenLater->start(int(qBound<qint64>(0, kReopenMs - since, kReopenMs)));
            }
            return;
        }
        for (int row = first; row <= last; ++row)
            openFlagged(m_model->index(row, 0, parent));
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (!isFiltering())
            applyExpanded(QModelIndex());
    });

    connectSelection();
    connect(model, &ServerTreeModel::selectedKeyChanged, this, [this] {
        if (!m_syncing)
            showSelectedKey();
    });

    // The node at the top stays there while the rebuilt tree grows above and below it, until
    // the operator scrolls or picks a node.
    m_keepTop->setSingleShot(true);
    m_keepTop->setInterval(0);
    connect(m_keepTop, &QTimer::timeout, this, &ServerTreeView::keepTop);
    const auto keepTopLater = [this] { startUnlessPending(m_keepTop); };
    connect(model, &QAbstractItemModel::rowsInserted, m_keepTop, keepTopLater);
    connect(m_place, &TreePlaceKeeper::restored, m_keepTop, keepTopLater);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_topKey.clear(); });

    m_reopenLater->setSingleShot(true);
    connect(m_reopenLater, &QTimer::timeout, this, &ServerTreeView::reopenWaiting);

    // A model that already holds nodes shows them as they are flagged.
    applyExpanded(QModelIndex());
}

// Branches that came while their nodes were closed open together, under one layout of the
// view at most every kReopenMs: opened one by one, each would move every row shown below it.
void ServerTreeView::reopenWaiting()
{
    m_lastReopen.start();
    const QList<QPersistentModelIndex> nodes = std::exchange(m_toReopen, {});
    if (isFiltering())
        return;
    scheduleDelayedItemsLayout();
    m_syncing = true;
    for (const QPersistentModelIndex &node : nodes) {
        // The operator may have closed it in the model meanwhile.
        if (node.isValid())
            openFlagged(node);
    }
    m_syncing = false;
    // The node the operator had at the top may be among the rows now shown.
    startUnlessPending(m_keepTop);
}

void ServerTreeView::rememberTop()
{
    m_topKey = verticalScrollBar()->value() > 0 ? keyAt(indexAt(QPoint(0, 0))) : QString();
}

void ServerTreeView::keepTop()
{
    const QModelIndex idx = viewIndex(m_topKey);
    if (m_topKey.isEmpty() || !idx.isValid())
        return;
    for (QModelIndex up = idx.parent(); up.isValid(); up = up.parent()) {
        if (!isExpanded(up))
            return;
    }
    scrollTo(idx, PositionAtTop);
}

// Taking the focus with no row current, the view makes the first row shown current: Qt's
// choice, not the operator's pick, so it neither selects the node nor moves a kept place.
void ServerTreeView::focusInEvent(QFocusEvent *event)
{
    m_takingFocus = true;
    QTreeView::focusInEvent(event);
    m_takingFocus = false;
}

void ServerTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Opening a server's grid leaves its branch as the operator had it.
    const QString key = keyAt(indexAt(event->position().toPoint()));
    const bool keepBranch = m_doubleClickActs && !key.isEmpty() && m_doubleClickActs(key);
    const bool toggles = expandsOnDoubleClick();
    if (keepBranch)
        setExpandsOnDoubleClick(false);
    QTreeView::mouseDoubleClickEvent(event);
    setExpandsOnDoubleClick(toggles);
}

bool ServerTreeView::isFiltering() const
{
    return model() == m_filter;
}

void ServerTreeView::focusFirstMatch()
{
    if (isFiltering()) {
        const QModelIndex first = m_filter->firstMatch();
        if (first.isValid()) {
            setCurrentIndex(first);
            scrollTo(first);
        }
    }
    setFocus(Qt::ShortcutFocusReason);
}

void ServerTreeView::prepareFind()
{
    m_filter->prepare();
}

void ServerTreeView::releaseFind()
{
    m_filter->release();
}

QString ServerTreeView::filterText() const
{
    return m_filter->filterText();
}

QModelIndex ServerTreeView::viewIndex(const QString &key) const
{
    const QModelIndex source = m_model->indexForKey(key);
    return isFiltering() ? m_filter->mapFromSource(source) : source;
}

QString ServerTreeView::keyAt(const QModelIndex &viewIndex) const
{
    return viewIndex.data(ServerTreeModel::KeyRole).toString();
}

// setModel() replaces the selection model, so the watch on it is made again each time.
void ServerTreeView::connectSelection()
{
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || m_takingFocus)
            return;
        m_topKey.clear();
        m_syncing = true;
        m_model->setSelectedKey(keyAt(current));
        m_syncing = false;
    });
}

void ServerTreeView::showSelectedKey()
{
    m_syncing = true;
    const QModelIndex idx = viewIndex(m_model->selectedKey());
    if (idx.isValid()) {
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
        // The old selection coming back after a rebuild does not move the view: the operator's
        // place does (keepTop), where the selected node may well be out of sight.
        if (!(m_place->isRestoring() && !m_topKey.isEmpty()))
            scrollTo(idx);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}

void ServerTreeView::setFilterText(const QString &text)
{
    const bool wanted = !text.trimmed().isEmpty();
    // A blank typed after a word finds what the word found: the open matches stay as they are.
    if (wanted && isFiltering() && text.trimmed() == m_filter->filterText())
        return;
    // The selected key survives a swap of the view's model: the model holds it, not the view.
    const bool swap = wanted != isFiltering();
    // Rows the filter hides move the view's current row; that is not the operator's choice.
    m_syncing = true;
    if (wanted) {
        m_filter->setFilterText(text);
        if (swap)
            setModel(m_filter);
        openMatches();
    } else {
        // Off the view first: the filter's own reset then costs nothing on screen.
        if (swap)
            setModel(m_model);
        m_filter->setFilterText(text);
        if (swap)
            applyExpanded(QModelIndex());
    }
    m_syncing = false;
    if (swap)
        connectSelection();
    if (swap && !wanted) {
        // What was found stays in sight: its branch opens (and stays open).
        for (QModelIndex up = viewIndex(m_model->selectedKey()).parent(); up.isValid(); up = up.parent())
            expand(up);
    }
    showSelectedKey();
}

void ServerTreeView::openMatches()
{
    m_expandAll->stop();
    // While the filter knows the matches, a found node without found children never has any
    // children: expandAll then opens only the branches that lead to a match, in the one layout
    // of the keystroke (each of tens of thousands of found leaves as an open branch would cost
    // the view as much again).
    expandAll();
}

void ServerTreeView::applyExpanded(const QModelIndex &parent)
{
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row)
        openFlagged(m_model->index(row, 0, parent));
}

// A node without children keeps its flag in the model and opens in the view when they come.
void ServerTreeView::openFlagged(const QModelIndex &idx)
{
    if (m_model->isExpandedAt(idx) && m_model->hasChildren(idx))
        setExpanded(idx, true);
    applyExpanded(idx);
}

} // namespace ksbcc
