#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// Why a window is asked to unload.
enum UnloadMode {
    vbFormControlMenu = 0, // the user closed it (close box or system menu)
    vbFormCode = 1,        // code unloads it
    vbAppWindows = 2,      // the desktop session ends
    vbFormMDIForm = 4,     // its frame is closing
};

// A window of the system. Windows register in load order when they are made, and go away through
// one unload protocol: QueryUnload may refuse, FormUnload releases what the window added.
class Form {
public:
    Form(QWidget *self, const QString &formName);
    virtual ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    QWidget *formWidget() const { return m_self; }
    QString formName() const;

    // Asked before the window unloads; false refuses.
    virtual bool QueryUnload(UnloadMode mode);
    // Runs once, when the unload goes through.
    virtual void FormUnload();
    // The widget that goes away with the window: the window itself, or the MDI sub-window that
    // holds it.
    virtual QWidget *frameWidget() const;

protected:
    // For a close event: unloads as the user's close and says whether the close may go on.
    bool closedByUser();

private:
    QPointer<QWidget> m_self;
};

namespace Forms {
// The loaded windows, oldest first.
QList<Form *> Loaded();
// The first loaded window of that name, or nullptr.
Form *Find(const QString &formName);
// Unloads a window; false when it refused. An unloaded window is hidden and deleted.
bool Unload(Form *form, UnloadMode mode = vbFormCode);
} // namespace Forms
