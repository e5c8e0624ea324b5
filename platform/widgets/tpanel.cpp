// SPDX-License-Identifier: MIT
#include <widgets/tpanel.h>

// A QFrame drawn without a frame; a given parent owns it.
TPanel::TPanel(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}
