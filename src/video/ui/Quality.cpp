/*
 * A dialog that edits one grid cell's picture format, offering the presets, "Custom" and the
 * automatic format in a single list. The dialog fills the fields itself through showValues while
 * m_filling is set, so those changes keep the chosen entry. The operator's own edits switch the
 * list to "Custom" and hide any earlier problem note. On OK the automatic entry yields the
 * automatic token. Other entries are checked with qualityValuesProblem: a problem keeps the dialog
 * open, shows the reason and focuses the field at fault, while valid values become the token.
 */
#include "video/ui/Quality.h"

#include "support/AppState.h"
#include "support/Translate.h"
#include "video/QualityPresets.h"
#include "video/QualityToken.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>

namespace ksbcc {

Quality::Quality(const QString &current, QWidget *parent)
    : QDialog(parent)
    , m_options(new QComboBox(this))
    , m_width(new QLineEdit(this))
    , m_height(new QLineEdit(this))
    , m_quality(new QSlider(Qt::Horizontal, this))
    , m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("Quality"));
    m_options->setObjectName(QStringLiteral("PreOptions"));
    m_width->setObjectName(QStringLiteral("xres"));
    m_height->setObjectName(QStringLiteral("yres"));
    m_quality->setObjectName(QStringLiteral("comp"));
    m_quality->setRange(0, kMaxPictureQuality);
    m_quality->setPageStep(5);
    m_quality->setSingleStep(1);
    m_quality->setTickPosition(QSlider::TicksBelow);
    m_quality->setTickInterval(10);
    for (QLineEdit *edit : {m_width, m_height}) {
        // The validator and length only keep the text numeric up to five digits; the real size
        // limits are checked on OK.
        edit->setValidator(new QIntValidator(0, 99999, edit));
        edit->setMaxLength(5);
    }

    auto *ok = new QPushButton(Translate(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *autoSelect = new QPushButton(Translate(QStringLiteral("Auto Format (recommended)")), this);
    autoSelect->setObjectName(QStringLiteral("AutoSelect"));

    auto *qualityValue = new QLabel(this);
    // Wide enough for a three-digit value such as 100.
    qualityValue->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")));

    const QStringList labels{Translate(QStringLiteral("Width:")), Translate(QStringLiteral("Height:")),
                             Translate(QStringLiteral("Quality:"))};
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_options, 0, 0, 1, 3);
    QWidget *fields[] = {m_width, m_height, m_quality};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(labels[i], this);
        label->setObjectName(QStringLiteral("Labels%1").arg(i));
        grid->addWidget(label, i + 1, 0);
        // Width and height span two columns; the slider takes one and leaves column 2 for its
        // value label.
        grid->addWidget(fields[i], i + 1, 1, 1, i == 2 ? 1 : 2);
    }
    grid->addWidget(qualityValue, 3, 2);
    // Why OK did not close the dialog.
    m_problem->setObjectName(QStringLiteral("qualityProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->hide();
    // The problem row stays hidden until OK finds something wrong.
    grid->addWidget(m_problem, 4, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(autoSelect);
    buttons->addStretch();
    buttons->addWidget(ok);
    grid->addLayout(buttons, 5, 0, 1, 3);

    // The cell's own values; an automatic token or a stray text (0, 0, 0 would give the cell no
    // pictures) shows the default format instead.
    const QualityValues values = parseQualityToken(current);
    // Runs before the signals are connected, so filling the fields here cannot switch the list to
    // "Custom".
    showValues(qualityValuesProblem(values).isEmpty() ? values : parseQualityToken(AppState::defaultQuality()));
    // Set by hand because the slider's valueChanged is connected to the label only further down.
    qualityValue->setNum(m_quality->value());

    // The presets are added first, so a preset's list index equals its index in qualityPresets(),
    // which chooseEntry relies on.
    for (const QualityPreset &p : qualityPresets())
        m_options->addItem(p.text);
    m_options->addItem(Translate(QStringLiteral("Custom")));
    m_options->addItem(Translate(QStringLiteral("Auto Format (recommended)")));
    setEntry(qualityAutoEntry);

    // activated fires only on the operator's choices, never on setCurrentIndex, so setEntry does
    // not loop back into chooseEntry.
    connect(m_options, &QComboBox::activated, this, &Quality::chooseEntry);
    connect(m_width, &QLineEdit::textChanged, this, &Quality::fieldChanged);
    connect(m_height, &QLineEdit::textChanged, this, &Quality::fieldChanged);
    connect(m_quality, &QSlider::valueChanged, this, &Quality::fieldChanged);
    connect(m_quality, &QSlider::valueChanged, qualityValue, qOverload<int>(&QLabel::setNum));
    connect(ok, &QPushButton::clicked, this, &Quality::accept);
    connect(autoSelect, &QPushButton::clicked, this, &Quality::chooseAuto);
}

void Quality::preselect(const QString &token)
{
    if (isAutoFormatToken(token)) {
        setEntry(qualityAutoEntry);
        return;
    }
    setEntry(qualityCustomEntry);
    showValues(parseQualityToken(token));
}

void Quality::showValues(const QualityValues &v)
{
    // The rollback restores the previous flag value on return, so nested fills stay correct.
    const QScopedValueRollback filling(m_filling, true);
    m_width->setText(QString::number(v.width));
    m_height->setText(QString::number(v.height));
    // The quality is clamped, so a token quality of 150 shows as 100.
    m_quality->setValue(qBound(0, v.quality, 100));
}

// The automatic format has no size: its fields would only show 0.
void Quality::setEntry(int index)
{
    m_options->setCurrentIndex(index);
    // Only the automatic entry disables width and height; the quality slider stays enabled.
    const bool sized = index != qualityAutoEntry;
    m_width->setEnabled(sized);
    m_height->setEnabled(sized);
}

int Quality::entry() const
{
    return m_options->currentIndex();
}

void Quality::chooseEntry(int index)
{
    setEntry(index);
    // "Custom", the automatic entry and an index of -1 only change the entry; only presets carry
    // values.
    if (index < 0 || index >= qualityPresets().size())
        return;
    // A chosen preset stays chosen: only the operator's own edits make the list "Custom".
    const QualityPreset &p = qualityPresets().at(index);
    showValues({p.width, p.height, p.quality});
}

void Quality::fieldChanged()
{
    // Any change hides the note, including the dialog's own fills.
    m_problem->hide();
    if (!m_filling)
        setEntry(qualityCustomEntry);
}

void Quality::accept()
{
    // The automatic format skips the size checks, since it has no size.
    if (m_options->currentIndex() == qualityAutoEntry) {
        m_token = autoFormatToken();
        QDialog::accept();
        return;
    }
    const QualityValues values{leadingNumber(m_width->text()), leadingNumber(m_height->text()), m_quality->value()};
    // A format no server serves leaves the cell without pictures: say why and stay open.
    const QString problem = qualityValuesProblem(values);
    if (!problem.isEmpty()) {
        m_problem->setText(problem);
        m_problem->show();
        // The focus goes to the width if it is out of range, else to the height, else to the
        // quality. The static_cast gives the two arms of the conditional one pointer type, since
        // QLineEdit and QSlider have no closer common base.
        QWidget *field = values.width < kMinPictureSide || values.width > kMaxPictureWidth ? m_width
                       : values.height < kMinPictureSide || values.height > kMaxPictureHeight ? static_cast<QWidget *>(m_height)
                                                                                               : m_quality;
        field->setFocus();
        return;
    }
    m_token = buildQualityToken(values.width, values.height, values.quality);
    QDialog::accept();
}

void Quality::chooseAuto()
{
    // With the automatic entry selected, accept takes its first branch and closes with the
    // automatic token.
    setEntry(qualityAutoEntry);
    accept();
}

} // namespace ksbcc
