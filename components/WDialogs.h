#pragma once
// Message boxes and small questions, the main-window registry, the guard that keeps exceptions
// from crossing Qt's event dispatch, the command line, small conversions and keyboard synthesis.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;
class QApplication;

// Caption of every message box of the program.
QString ApplicationTitle();

// "\r\n" and lone "\r" become "\n" (message texts use both).
QString NormalizeLineBreaks(QString text);

// Tests (and scripted runs) answer message boxes through this hook instead of a modal box.
// Returns the previous hook; an empty hook shows real boxes.
using MessageHook = std::function<QMessageBox::StandardButton(QMessageBox::Icon icon, const QString& text,
                                                              QMessageBox::StandardButtons buttons)>;
MessageHook SetMessageHook(MessageHook hook);

// Builds the box every routine shows: title "Horvane", Portuguese button texts, plain text.
void PrepareMessageBox(QMessageBox& box);

// A tool tip that shows text literally: Qt renders a tip that looks like markup as rich text, so such
// a text is escaped inside a paragraph that keeps its blanks and line breaks; any other text is kept.
QString PlainToolTip(const QString& text);

// While one is alive, the message boxes, questions and input boxes belong to its window instead of
// the active one: a window that stays on top (the report preview) keeps the boxes it opens above
// it, also when no window is active as a file dialog closes. Scopes nest.
class DonoMensagens {
public:
    explicit DonoMensagens(QWidget* dono);
    ~DonoMensagens();
    DonoMensagens(const DonoMensagens&) = delete;
    DonoMensagens& operator=(const DonoMensagens&) = delete;

private:
    QWidget* m_anterior;
};
// The window the next box belongs to: the innermost DonoMensagens' window, else the active one.
QWidget* DonoDasMensagens();

// Shows the text; afterwards focuses the edit (when given) and selects its whole text.
QMessageBox::StandardButton ShowMessageFocus(const QString& msg, QWidget* edit = nullptr,
                                             QMessageBox::Icon icon = QMessageBox::Information,
                                             QMessageBox::StandardButtons buttons = QMessageBox::Ok);
// Error box; with doAbort the current command then ends silently (WAbort).
void ShowError(const QString& msg, bool doAbort = true);
// The same with "%1", "%2", ... filled in order from args.
void ShowErrorFmt(const QString& fmt, const QStringList& args, bool doAbort = true);
void ShowErrorFocus(const QString& msg, QWidget* edit, bool doAbort = true);
// Yes/No question with the caption "Confirmação"; true for Yes.
bool ShowQuestion(const QString& msg, const QString& caption = QStringLiteral("Confirmação"));

// A name (of a company, department, employee, report ...) as the caption of a menu item, button or
// tab: each "&" doubled, so that it shows as typed and marks no shortcut key.
QString TextoComoRotulo(const QString& nome);

// The application's main window; shell sets it once it exists.
void SetMainForm(QWidget* form);
QWidget* MainForm();
bool IsMainForm(const QWidget* form);
// True when an open window's class name equals className (without regard to case).
bool IsFormOpen(const QString& className);
// When no window but the main one and form is open, brings the main window forward (and says so).
bool FocusMainFormIfLast(const QWidget* form);

// The application-wide handler of errors no window handled. Shell installs its own;
// the default shows the message in an error box.
using ErrorHandler = std::function<void(const QString& message)>;
ErrorHandler SetApplicationErrorHandler(ErrorHandler handler);
// Call only inside a catch block: WAbort ends quietly, any other error goes to the handler.
void HandleCurrentException();
// Runs f; errors end the command there (see HandleCurrentException). True when f finished.
template <class F> bool GuardedCall(F&& f)
{
    try {
        f();
        return true;
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

// Loads Qt's own Portuguese texts (standard buttons and dialogs).
void InstallPortugueseTranslations(QApplication& app);

// Value of a parameter written Name=Value or Name:Value (leading "/" allowed); "" when absent.
// args are the parameters without the program name; by default the process's own.
QString GetCommandLineParam(const QString& name);
QString GetCommandLineParam(const QString& name, const QStringList& args);

// Small conversions.
inline QString IifStr(bool cond, const QString& a, const QString& b) { return cond ? a : b; }
inline QVariant IifVariant(bool cond, const QVariant& a, const QVariant& b) { return cond ? a : b; }
inline int BoolToInt(bool b) { return b ? 1 : 0; }
inline QString BoolToIntStr(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
inline bool IntToBool(int n) { return n != 0; }
bool IntStrToBool(const QString& s);
// Drops every "." (thousands) and reads "," as the decimal separator; 0 when not a number.
double StrToFloatNoDots(const QString& s);
inline QStringList NewStringList(std::initializer_list<QString> items) { return QStringList(items); }

// Commands meant only for the maker's developers exist only in builds made with
// TAVRINO_DEVELOPER_COMMANDS; release builds answer false.
constexpr bool IsDevEnvironmentRunning()
{
#ifdef TAVRINO_DEVELOPER_COMMANDS
    return true;
#else
    return false;
#endif
}

// Keyboard synthesis into the focused widget of this program (key events, no system input).
void KeyDown(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
void KeyUp(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
void PressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
// Types the text character by character; the focused control's own key filter applies.
void SendKeys(const QString& text);
