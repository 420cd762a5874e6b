#pragma once

#include "core/Forms.h"
#include "platform/Variant.h"

#include <QWidget>

// The histogram of one image window, drawn as one bar per bin. The user's close hides it; its image
// window unloads it.
class frmHistogram : public QWidget, public Form {
    Q_OBJECT
public:
    explicit frmHistogram(QWidget *parent = nullptr);
    ~frmHistogram() override;

    // The opening steps: texts and the design size.
    void Load();
    bool QueryUnload(UnloadMode mode) override;

    // Draws the bins of a one-dimensional array of numbers; anything else keeps the old graph.
    void DrawGraph(const Variant &vntVal);

protected:
    void closeEvent(QCloseEvent *event) override;
};
