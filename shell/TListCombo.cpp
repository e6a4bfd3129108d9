#include "TListCombo.h"

#include "WDialogs.h"

void TListCombo::showPopup()
{
    if (GuardedCall([this] {
            if (fill)
                fill();
        }))
        QComboBox::showPopup();
}
