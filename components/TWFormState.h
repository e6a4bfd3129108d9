#pragma once
// Keeps a window's placement and its controls' values between runs: restored when the window is
// shown, saved when it closes. Placement lives in the section "Forms\" + the window's objectName.
// Without a settings store the component does nothing.

#include <QObject>
#include <QPointer>

class QWidget;
class TWRegistry;

// The main window's settings store; shell sets it. Windows' state keepers use it by default.
void SetMainRegistry(TWRegistry* registry);
TWRegistry* MainRegistry();

class TWFormState : public QObject {
    Q_OBJECT
public:
    explicit TWFormState(QWidget* window);

    TWRegistry* WRegistry() const;  // the own store, else the main window's
    void setWRegistry(TWRegistry* registry) { m_registry = registry; }
    bool SaveForm() const { return m_saveForm; }
    void setSaveForm(bool v) { m_saveForm = v; }
    QWidget* window() const { return m_window; }
    QString section() const;

    void RestoreFormPlacement();
    void SaveFormPlacement();
    void SaveControlValues();
    void RestoreControlValues();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onShow();
    void onClose();

    QPointer<QWidget> m_window;
    TWRegistry* m_registry = nullptr;
    bool m_saveForm = true;
    bool m_saved = false;
};
