#pragma once

class QWidget;

namespace ksbcc {

// Help > "Operator's guide": opens the installed guide in the desktop's viewer for it, or says
// why it cannot.
void openOperatorsGuide(QWidget *parent);

} // namespace ksbcc
