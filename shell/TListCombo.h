#pragma once
#include <QComboBox>

#include <functional>

// An editable combo box that fills its list just before it drops down; a failing fill shows its
// error and keeps the list closed.
class TListCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> fill;
    void showPopup() override;
};
