#include "WDialogs.h"

#include "ConnectionSettings.h"
#include "WErrors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace {

MessageHook& messageHook()
{
    static MessageHook hook;
    return hook;
}

ErrorHandler& errorHandler()
{
    static ErrorHandler handler;
    return handler;
}

QPointer<QWidget>& mainForm()
{
    static QPointer<QWidget> form;
    return form;
}

QPointer<QWidget>& donoMensagens()
{
    static QPointer<QWidget> dono;
    return dono;
}

// Windows that count as open: visible top-level windows, not menus, tips or splash screens.
bool isOpenWindow(const QWidget* w)
{
    if (!w->isWindow() || !w->isVisible())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

}  // namespace

DonoMensagens::DonoMensagens(QWidget* dono) : m_anterior(donoMensagens()) { donoMensagens() = dono; }

DonoMensagens::~DonoMensagens() { donoMensagens() = m_anterior; }

QWidget* DonoDasMensagens()
{
    if (QWidget* dono = donoMensagens())
        return dono->window();
    return QApplication::activeWindow();
}

QString ApplicationTitle() { return QStringLiteral("Horvane"); }

QString NormalizeLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

MessageHook SetMessageHook(MessageHook hook)
{
    MessageHook old = std::move(messageHook());
    messageHook() = std::move(hook);
    return old;
}

void PrepareMessageBox(QMessageBox& box)
{
    box.setWindowTitle(ApplicationTitle());
    // Messages carry names and typed values: markup in them is shown as typed, never rendered.
    box.setTextFormat(Qt::PlainText);
    // Fixed Portuguese texts, whether or not Qt's translations are installed.
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Ok, "OK"},          {QMessageBox::Cancel, "Cancelar"}, {QMessageBox::Yes, "Sim"},
        {QMessageBox::No, "Não"},         {QMessageBox::Abort, "Abortar"},   {QMessageBox::Retry, "Repetir"},
        {QMessageBox::Ignore, "Ignorar"}, {QMessageBox::Close, "Fechar"},
    };
    for (const auto& [button, text] : texts)
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(text));
}

QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QMessageBox::StandardButton ShowMessageFocus(const QString& msg, QWidget* edit, QMessageBox::Icon icon,
                                             QMessageBox::StandardButtons buttons)
{
    const QString text = NormalizeLineBreaks(msg);
    QMessageBox::StandardButton answer;
    if (messageHook()) {
        answer = messageHook()(icon, text, buttons);
    } else {
        QMessageBox box(icon, ApplicationTitle(), text, buttons, DonoDasMensagens());
        PrepareMessageBox(box);
        box.exec();
        answer = box.standardButton(box.clickedButton());
        if (answer == QMessageBox::NoButton)
            answer = (buttons & QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
    }
    if (edit) {
        edit->setFocus(Qt::OtherFocusReason);  // a widget that cannot take the focus just ignores it
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
    }
    return answer;
}

void ShowErrorFocus(const QString& msg, QWidget* edit, bool doAbort)
{
    ShowMessageFocus(msg, edit, QMessageBox::Critical, QMessageBox::Ok);
    if (doAbort)
        Abort();
}

void ShowError(const QString& msg, bool doAbort) { ShowErrorFocus(msg, nullptr, doAbort); }

void ShowErrorFmt(const QString& fmt, const QStringList& args, bool doAbort)
{
    QString text = fmt;
    for (const QString& a : args)
        text = text.arg(a);
    ShowError(text, doAbort);
}

bool ShowQuestion(const QString& msg, const QString& caption)
{
    const QString text = NormalizeLineBreaks(msg);
    if (messageHook())
        return messageHook()(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, DonoDasMensagens());
    PrepareMessageBox(box);
    box.setWindowTitle(caption);
    box.exec();
    return box.standardButton(box.clickedButton()) == QMessageBox::Yes;
}

void SetMainForm(QWidget* form) { mainForm() = form; }
QString TextoComoRotulo(const QString& nome)
{
    QString out = nome;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QWidget* MainForm() { return mainForm().data(); }
bool IsMainForm(const QWidget* form) { return form && form == mainForm().data(); }

bool IsFormOpen(const QString& className)
{
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows)
        if (isOpenWindow(w) &&
            QString::fromLatin1(w->metaObject()->className()).compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool FocusMainFormIfLast(const QWidget* form)
{
    QWidget* main = MainForm();
    if (!main || form == main)
        return false;
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows)
        if (w != form && w != main && isOpenWindow(w))
            return false;
    if (main->isMinimized())
        main->showNormal();
    main->raise();
    main->activateWindow();
    return true;
}

ErrorHandler SetApplicationErrorHandler(ErrorHandler handler)
{
    ErrorHandler old = std::move(errorHandler());
    errorHandler() = std::move(handler);
    return old;
}

void HandleCurrentException()
{
    QString message;
    try {
        throw;
    } catch (const WAbort&) {
        return;
    } catch (const WError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Erro desconhecido");
    }
    if (errorHandler())
        errorHandler()(message);
    else
        ShowError(message, false);
}

void InstallPortugueseTranslations(QApplication& app)
{
    auto* tr = new QTranslator(&app);
    if (tr->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(tr);
    else
        delete tr;
}

// One rule for the whole program: the connection settings read their parameters the same way.
QString GetCommandLineParam(const QString& name) { return CommandLineParam(name, ProgramParameters()); }

QString GetCommandLineParam(const QString& name, const QStringList& args) { return CommandLineParam(name, args); }

bool IntStrToBool(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok && n != 0;
}

double StrToFloatNoDots(const QString& s)
{
    QString t = s.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

namespace {

void sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent ev(type, key, mods, text);
    QCoreApplication::sendEvent(target, &ev);
}

}  // namespace

void KeyDown(int key, Qt::KeyboardModifiers mods, const QString& text) { sendKey(QEvent::KeyPress, key, mods, text); }
void KeyUp(int key, Qt::KeyboardModifiers mods, const QString& text) { sendKey(QEvent::KeyRelease, key, mods, text); }

void PressKey(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    KeyDown(key, mods, text);
    KeyUp(key, mods, text);
}

void SendKeys(const QString& text)
{
    for (const QChar ch : text) {
        int key;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        if (ch.isLetter() && ch.unicode() < 128) {
            key = Qt::Key_A + (ch.toUpper().unicode() - 'A');
            if (ch.isUpper())
                mods = Qt::ShiftModifier;
        } else if (ch.isDigit() && ch.unicode() < 128) {
            key = Qt::Key_0 + (ch.unicode() - '0');
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            continue;
        } else if (ch == QLatin1Char('\b')) {
            PressKey(Qt::Key_Backspace, Qt::NoModifier, QString(ch));
            continue;
        } else {
            key = ch.toUpper().unicode();
        }
        PressKey(key, mods, QString(ch));
    }
}
