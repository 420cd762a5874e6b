#pragma once

#include <QString>
#include <QtGlobal>

// What the windows below the frame need of it: the provider's image layout that the frame read at load,
// and the object tree's texts. The frame registers itself while it is loaded.
class FrameLink {
public:
    virtual ~FrameLink() = default;
    virtual qint32 ImgMax() const = 0;
    virtual qint32 ImgDbMax() const = 0;
    // Rewrites the text of an image node with the memory's help text; raises when there is no node.
    virtual void SetHelpString(qint32 lImageID, const QString &strHelp) = 0;
};

void SetFrameLink(FrameLink *frame);
// The frame, or nullptr while none is loaded.
FrameLink *Frame();
