/*
 * Shows the AppState's warnings and passing notes in one status bar row. The constructor builds an
 * icon, a warning label, a dismiss button and a note label, then wires them to the state.
 * warningsChanged reruns showWarnings, which shows the last warning in the list, or hides the
 * warning widgets when none stands. statusMessage replaces the note. Dismissing only clears the
 * last warning in the state, and the state's change signal then brings up the one before it.
 */
#include "app/StatusMessageArea.h"

#include "support/AppState.h"
#include "support/Translate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace ksbcc {

StatusMessageArea::StatusMessageArea(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_icon(new QLabel(this))
    , m_warning(new QLabel(this))
    , m_dismiss(new QToolButton(this))
    , m_note(new QLabel(this))
{
    setObjectName(QStringLiteral("statusMessages"));
    // One style metric sizes both the warning pixmap and the dismiss icon, so the two match.
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    m_warning->setObjectName(QStringLiteral("statusWarning"));
    m_note->setObjectName(QStringLiteral("statusNote"));
    for (QLabel *label : {m_warning, m_note}) {
        label->setTextFormat(Qt::PlainText);
        // A long text is cut at the edge (its tool tip has it whole) instead of widening the window.
        label->setMinimumWidth(1);
    }
    // An ignored horizontal policy lets the note, which takes the row's stretch, shrink below the
    // width of its text.
    m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_dismiss->setObjectName(QStringLiteral("dismissWarning"));
    m_dismiss->setAutoRaise(true);
    m_dismiss->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_dismiss->setIconSize(QSize(iconSize, iconSize));
    m_dismiss->setToolTip(Translate(QStringLiteral("Dismiss this message")));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(m_icon);
    layout->addWidget(m_warning);
    layout->addWidget(m_dismiss);
    layout->addSpacing(8);
    layout->addWidget(m_note, 1);

    // The labels are not touched here; they change through warningsChanged.
    connect(m_dismiss, &QToolButton::clicked, this, [this] {
        const QStringList shown = m_state.warnings();
        if (!shown.isEmpty())
            m_state.clearWarning(shown.last());
    });
    connect(&m_state, &AppState::warningsChanged, this, &StatusMessageArea::showWarnings);
    connect(&m_state, &AppState::statusMessage, this, [this](const QString &text) {
        m_note->setText(text);
        m_note->setToolTip(text);
    });
    // Warnings that stand before this widget exists show at once, and with none the warning
    // widgets start hidden.
    showWarnings();
}

QString StatusMessageArea::warningText() const
{
    // Hidden means no warning stands, so callers get an empty string rather than the label's old
    // text.
    return m_warning->isHidden() ? QString() : m_warning->text();
}

QString StatusMessageArea::noteText() const
{
    return m_note->text();
}

void StatusMessageArea::showWarnings()
{
    const QStringList warnings = m_state.warnings();
    const bool any = !warnings.isEmpty();
    m_warning->setText(any ? warnings.last() : QString());
    // Every warning still standing, newest first.
    QStringList newestFirst(warnings.crbegin(), warnings.crend());
    m_warning->setToolTip(newestFirst.join(QLatin1Char('\n')));
    for (QWidget *w : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_warning),
                       static_cast<QWidget *>(m_dismiss)})
        w->setVisible(any);
}

} // namespace ksbcc
