// The result overlay drawn in memory -2 and the link of the window's picture to the main screen.
#include "core/FrameLink.h"
#include "core/modSettings.h"
#include "imagewin/ResultOverlay.h"
#include "imagewin/frmImage.h"
#include "platform/AutomationError.h"

#include <QCheckBox>
#include <QPushButton>

#include <optional>

namespace {

constexpr qint16 kWorkMemory = -2;
constexpr qint16 kMainScreenMemory = -1;

// An answer that does not read as True (Null, a text that is no Boolean) counts as not True.
bool isTrue(const Variant &answer) {
    try {
        return answer.toBool();
    } catch (const AutomationError &) {
        return false;
    }
}

} // namespace

Variant frmImage::DrawResultOverlay() {
    Variant result;
    std::optional<qint32> savedId;
    // Whether the file addresses the work memory now, so the region must wait for the ID's return.
    bool idMoved = false;
    std::optional<Variant> removedRoi;
    try {
        savedId = m_ImageFile->ID();
        const qint32 id = *savedId;
        const auto origin = OverlayOrigin(m_colCommands.Item(m_lCmdCode)->ExecROI);
        const Variant roi = m_ImageFile->Execute(QStringLiteral("GetROI"));
        if (!roi.isEmpty()) {
            // Put back even when the removal itself fails.
            removedRoi = roi;
            m_ImageFile->Execute(QStringLiteral("ResetROI"));
        }
        if (CanDrawResult()) {
            if (!isTrue(m_ImageFile->Execute(QStringLiteral("IsColor")))) {
                const QList<Variant> channels{Variant(kWorkMemory), Variant(id), Variant(id), Variant(id)};
                m_ImageFile->Execute(QStringLiteral("Merge"),
                                     Variant(VariantArray::fromList(VT_VARIANT, channels)));
                m_ImageFile->SetID(Variant(kWorkMemory));
                idMoved = true;
            }
            if (const OverlayShapeEntry *entry = FindOverlayShape(m_lCmdCode)) {
                QList<Variant> values;
                if (entry->fromChosenRow) {
                    const ItemPtr row = upgResult->SelectedItem();
                    if (!row)
                        throw AutomationError(ErrNo::ObjectNotSet);
                    values = OverlayValuesFromTag(row->Tag(), entry->valueCount);
                } else {
                    const auto rows = upgResult->Items();
                    for (qint32 i = 0; i < entry->valueCount; ++i) {
                        const ItemPtr row = rows->Item(Variant(i));
                        if (!row)
                            throw AutomationError(ErrNo::ObjectNotSet);
                        values.append(row->Value());
                    }
                }
                const OverlayCall call = OverlayDrawCall(m_lCmdCode, values, origin, g_Settings.Thick);
                m_ImageFile->Execute(call.command, call.parameter);
                m_ImageFile->SetID(Variant(kWorkMemory));
                idMoved = true;
                if (chkToMain->isChecked())
                    m_ImageFile->Execute(QStringLiteral("Copy"), Variant(kMainScreenMemory));
                result = m_ImageFile->Value();
            }
        }
    } catch (...) {
        // The refresh shows the plain image instead.
        result = Variant();
    }
    if (savedId) {
        try {
            m_ImageFile->SetID(Variant(*savedId));
            idMoved = false;
        } catch (...) {
            result = Variant();
        }
        // A region put while the file still addresses the work memory would land on the wrong one.
        if (removedRoi && !idMoved) {
            try {
                m_ImageFile->Execute(QStringLiteral("SetROI"), *removedRoi);
            } catch (...) {
                result = Variant();
            }
        }
    }
    return result;
}

bool frmImage::CanDrawResult() {
    switch (OverlayReadinessOf(m_lCmdCode)) {
    case OverlayReadiness::FirstValueSet: {
        const ItemPtr first = upgResult->Items()->Item(Variant(qint32(0)));
        if (!first)
            throw AutomationError(ErrNo::ObjectNotSet);
        return !first->Value().isEmpty();
    }
    case OverlayReadiness::RowChosen:
        return upgResult->row() >= 1;
    case OverlayReadiness::Always:
        break;
    }
    return true;
}

void frmImage::UpdateMainScreen() {
    // The next tick reloads the picture and so redraws the overlay, which refreshes memory -1.
    m_dateLastModify = 0;
    FrameLink *frame = Frame();
    if (!frame)
        throw AutomationError(ErrNo::ObjectNotSet, QStringLiteral("No frame holds the main screen"));
    if (chkToMain->isChecked()) {
        const bool drawable = CanDrawResult();
        const qint32 id = m_ImageFile->ID();
        if (chkDrawResult->isChecked() && drawable)
            frame->SetMainScreen(kMainScreenMemory, id);
        else
            frame->SetMainScreen(id, 0);
    } else {
        frame->SetMainScreen(0, 0);
    }
    frame->RaiseMainScreen();
}

void frmImage::chkToMain_Click() {
    try {
        UpdateMainScreen();
    } catch (...) {
        // The main screen keeps what it showed; nothing is reported.
    }
}
