#pragma once
// Owns a form's generated ui (uic's Ui:: class) on the heap, so that the form's header needs only a
// forward declaration of it and the generated ui_*.h headers stay inside their library. The form's
// code keeps reading `ui.control` through a reference member:
//     TUiForm<Ui::frmX> m_uiForm;
//     Ui::frmX& ui = *m_uiForm;
// Made where the form's constructor is compiled (the generated class is complete there); destroyed
// through a deleter recorded then, so the form's destructor needs no generated header either.
template <class T> class TUiForm {
public:
    TUiForm() : m_ui(new T), m_delete([](T* p) { delete p; }) {}
    ~TUiForm() { m_delete(m_ui); }
    TUiForm(const TUiForm&) = delete;
    TUiForm& operator=(const TUiForm&) = delete;

    T& operator*() const { return *m_ui; }

private:
    T* m_ui;
    void (*m_delete)(T*);
};
