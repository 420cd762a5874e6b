/*
 * Keeps every constructed Form in a process-wide list, in construction order, and runs the unload
 * protocol over that list. Unload asks QueryUnload, runs FormUnload, removes the form from the
 * list, then schedules its frame widget for deletion. The destructor also removes the form, so a
 * form deleted without Unload leaves no pointer behind in the list.
 */
#include "core/Forms.h"

#include <QMdiSubWindow>

namespace {
QList<Form *> &registry() {
    static QList<Form *> forms;
    return forms;
}
} // namespace

Form::Form(QWidget *self, const QString &formName) : m_self(self) {
    self->setObjectName(formName);
    registry().append(this);
}

Form::~Form() {
    registry().removeOne(this);
}

QString Form::formName() const {
    return m_self ? m_self->objectName() : QString();
}

bool Form::QueryUnload(UnloadMode mode) {
    Q_UNUSED(mode);
    return true;
}

void Form::FormUnload() {}

QWidget *Form::frameWidget() const {
    if (!m_self)
        return nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(m_self->parentWidget()))
        return sub;
    return m_self;
}

bool Form::closedByUser() {
    return Forms::Unload(this, vbFormControlMenu);
}

namespace Forms {

QList<Form *> Loaded() {
    return registry();
}

Form *Find(const QString &formName) {
    for (Form *form : registry()) {
        if (form->formName() == formName)
            return form;
    }
    return nullptr;
}

bool Unload(Form *form, UnloadMode mode) {
    // A null form, or one no longer in the list, counts as already unloaded, so calling Unload on
    // it again returns true and does nothing.
    if (!form || !registry().contains(form))
        return true;
    if (!form->QueryUnload(mode))
        return false;
    if (!registry().contains(form))
        return true; // its own handling unloaded it already
    form->FormUnload();
    registry().removeOne(form);
    if (QWidget *frame = form->frameWidget()) {
        // The user's close finishes closing the window itself; any other unload hides it here.
        if (mode != vbFormControlMenu)
            frame->hide();
        // Deletion waits for the event loop, so a caller still running inside the form's own
        // handlers can return before the widget goes.
        frame->deleteLater();
    }
    return true;
}

} // namespace Forms
