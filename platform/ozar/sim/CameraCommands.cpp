// The camera commands: the Video family, sent to the controller with the camera's image ID in the
// parameter, and the camera-settings commands of the settings dialogs.

#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"

namespace ozarsim {

namespace {

// The camera named by a parameter that is the ID alone or an array starting with it.
qint32 cameraOf(CommandContext &ctx, const Variant &param, int minCount, int maxCount) {
    // The count bounds go straight to ParamReader, and element 0 is read as the camera ID; the
    // frame-rate getter passes 1 to 2 so that a trailing element is tolerated.
    return ParamReader(ctx.command, param, minCount, maxCount).cameraId(ctx.provider, 0);
}

// Selects which of a camera's two property tables a range, get or set command works on; the rows
// for 1302 to 1307 bind it through small lambdas.
enum class Family { Control, ProcAmp };

// Element 0 names the camera and element 1 the property position, read within 0 to 6 for Control
// and 0 to 9 for ProcAmp before it indexes the table. The result is a reference into the
// provider's camera state, so setValue writes land there.
CameraProperty &propertyOf(CommandContext &ctx, const ParamReader &p, Family family) {
    CameraState &camera = ctx.provider.camera(p.cameraId(ctx.provider, 0));
    if (family == Family::Control)
        return camera.control[size_t(p.i4In(1, 0, 6, QStringLiteral("the camera-control property")))];
    return camera.procAmp[size_t(p.i4In(1, 0, 9, QStringLiteral("the video-proc-amp property")))];
}

// Takes exactly the camera and the property, and answers five numbers in a fixed order: min, max,
// step, default, caps.
Variant getRange(CommandContext &ctx, const Variant &param, Family family) {
    ParamReader p(ctx.command, param, 2, 2);
    const CameraProperty &prop = propertyOf(ctx, p, family);
    return longArray({prop.min, prop.max, prop.step, prop.def, prop.caps});
}

// Answers the current value and its flag as a two-element array, in that order.
Variant getValue(CommandContext &ctx, const Variant &param, Family family) {
    ParamReader p(ctx.command, param, 2, 2);
    const CameraProperty &prop = propertyOf(ctx, p, family);
    return longArray({prop.value, prop.flag});
}

// Takes four elements: camera, property, value and flag.
Variant setValue(CommandContext &ctx, const Variant &param, Family family) {
    ParamReader p(ctx.command, param, 4, 4);
    CameraProperty &prop = propertyOf(ctx, p, family);
    // The value is checked against the property's own bounds; with min -10 and max 10, 0 is read
    // and 11 is refused.
    const qint32 value = p.i4In(2, prop.min, prop.max, QStringLiteral("the value"));
    const qint32 flag = p.i4(3);
    if (flag != 1 && flag != 2)
        p.fail(QStringLiteral("the flag (%1) must be 1 (automatic) or 2 (manual)").arg(flag));
    // Both fields are written only after the value and the flag have been read and checked.
    prop.value = value;
    prop.flag = flag;
    return Variant();
}

// The parameter is the camera ID alone.
Variant getCtrlMode(CommandContext &ctx, const Variant &param) {
    return Variant(ctx.provider.camera(cameraOf(ctx, param, 1, 1)).ctrlMode);
}

// The mode in element 1 is stored as read, with no range check.
Variant setCtrlMode(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    ctx.provider.camera(p.cameraId(ctx.provider, 0)).ctrlMode = p.i4(1);
    return Variant();
}

// The ID alone from the Video tab; the USB camera tool adds the frame-rate box's text, which is ignored.
Variant getCameraFrameRate(CommandContext &ctx, const Variant &param) {
    return Variant(ctx.provider.camera(cameraOf(ctx, param, 1, 2)).frameRate);
}

// The rate must be 1 to 1000; 0 is refused.
Variant setCameraFrameRate(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    CameraState &camera = ctx.provider.camera(p.cameraId(ctx.provider, 0));
    camera.frameRate = p.i4In(1, 1, 1000, QStringLiteral("the frame rate"));
    return Variant();
}

// A new frame of the camera: the pattern is drawn again, so the memory's stamp moves on. On a file
// the parameter may be left out; the file's own memory is then the camera.
Variant newFrame(CommandContext &ctx, const Variant &param) {
    // A file call with an Empty parameter uses the file's own memory, so on memory 5 the ID is 5.
    // Otherwise the parameter must name the camera, and either way the ID must be a camera image.
    const qint32 id = (param.isEmpty() && ctx.memoryId != 0) ? ctx.memoryId : cameraOf(ctx, param, 1, 1);
    if (!ctx.provider.isCameraId(id))
        refuse(ctx.command, QStringLiteral("ID %1 is no camera image").arg(id));
    const QImage &current = ctx.provider.memory(id).image;
    // An existing image keeps its format, where RGB888 means colour. An empty memory takes colour
    // for even IDs and grey for odd ones, so 4 gives colour and 7 gives grey.
    const bool colour = current.isNull() ? id % 2 == 0 : current.format() == QImage::Format_RGB888;
    ctx.provider.setImage(id, makeTestPattern(id, colour));
    return Variant();
}

// Checks the camera and that element 1 reads as text, then echoes element 2 back unchanged.
Variant extInvoke(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    ctx.provider.camera(p.cameraId(ctx.provider, 0));
    p.text(1);
    return p.at(2);
}

// Marks the camera connected and puts "Connected (option)" into its memory's help text, using the
// option set by ExtSetConnectOption. It returns 1.
Variant extConnect(CommandContext &ctx, const Variant &param) {
    const qint32 id = cameraOf(ctx, param, 1, 1);
    CameraState &camera = ctx.provider.camera(id);
    camera.extConnected = true;
    ctx.provider.memory(id).help = QStringLiteral("Connected (") + camera.extOption + QLatin1Char(')');
    return Variant(qint32(1));
}

// Undoes extConnect: the flag goes false and the memory's help text is emptied.
Variant extDisconnect(CommandContext &ctx, const Variant &param) {
    const qint32 id = cameraOf(ctx, param, 1, 1);
    ctx.provider.camera(id).extConnected = false;
    ctx.provider.memory(id).help.clear();
    return Variant();
}

Variant extIsConnected(CommandContext &ctx, const Variant &param) {
    return Variant(ctx.provider.camera(cameraOf(ctx, param, 1, 1)).extConnected);
}

Variant extGetConnectOption(CommandContext &ctx, const Variant &param) {
    return Variant(ctx.provider.camera(cameraOf(ctx, param, 1, 1)).extOption);
}

// The stored option only shows up in the help text at the next ExtConnect.
Variant extSetConnectOption(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    ctx.provider.camera(p.cameraId(ctx.provider, 0)).extOption = p.text(1);
    return Variant();
}

// The camera lookup only validates the ID, since the format list comes from the provider and is
// the same for every camera.
Variant getCameraFormatList(CommandContext &ctx, const Variant &param) {
    ctx.provider.camera(cameraOf(ctx, param, 1, 1));
    return Variant(VariantArray::fromList(VT_VARIANT, ctx.provider.cameraFormats()));
}

Variant getCameraFormat(CommandContext &ctx, const Variant &param) {
    // The index is returned as a 16-bit integer.
    return Variant(qint16(ctx.provider.camera(cameraOf(ctx, param, 1, 1)).formatIndex));
}

Variant setCameraFormat(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    CameraState &camera = ctx.provider.camera(p.cameraId(ctx.provider, 0));
    // The position must fall within the provider's format list; with three formats, 0 to 2 are
    // accepted.
    camera.formatIndex =
        p.i4In(1, 0, qint32(ctx.provider.cameraFormats().size()) - 1, QStringLiteral("the format position"));
    return Variant();
}

// The settings dialogs name the camera by its number as a text and pass their window handle; the
// simulated provider opens no dialog.
CameraState &dialogCamera(CommandContext &ctx, const Variant &param) {
    // Element 1, the window handle, is read as a number and discarded, and element 0 names the
    // camera.
    ParamReader p(ctx.command, param, 2, 2);
    p.i4(1);
    return ctx.provider.camera(p.cameraId(ctx.provider, 0));
}

Variant openFilterProperty(CommandContext &ctx, const Variant &param) {
    dialogCamera(ctx, param);
    return Variant();
}

Variant openPinProperty(CommandContext &ctx, const Variant &param) {
    // Returns the camera's formatType without opening anything.
    return Variant(dialogCamera(ctx, param).formatType);
}

} // namespace

// Each row holds a number, a name, a handler and a flag. ExtExecSoftTrigger and ExtRefreshImage
// share newFrame, and the format and dialog commands carry the number 0.
QList<CommandRow> CameraCommandRows() {
    using F = Family;
    return {
        {1300, QStringLiteral("GetCtrlMode"), getCtrlMode, true},
        {1301, QStringLiteral("SetCtrlMode"), setCtrlMode, true},
        {1302, QStringLiteral("GetRangeCameraCtrl"),
         [](CommandContext &c, const Variant &v) { return getRange(c, v, F::Control); }, true},
        {1303, QStringLiteral("GetCameraCtrl"),
         [](CommandContext &c, const Variant &v) { return getValue(c, v, F::Control); }, true},
        {1304, QStringLiteral("SetCameraCtrl"),
         [](CommandContext &c, const Variant &v) { return setValue(c, v, F::Control); }, true},
        {1305, QStringLiteral("GetRangeVideoProcAmp"),
         [](CommandContext &c, const Variant &v) { return getRange(c, v, F::ProcAmp); }, true},
        {1306, QStringLiteral("GetVideoProcAmp"),
         [](CommandContext &c, const Variant &v) { return getValue(c, v, F::ProcAmp); }, true},
        {1307, QStringLiteral("SetVideoProcAmp"),
         [](CommandContext &c, const Variant &v) { return setValue(c, v, F::ProcAmp); }, true},
        {1308, QStringLiteral("GetCameraFrameRate"), getCameraFrameRate, true},
        {1309, QStringLiteral("SetCameraFrameRate"), setCameraFrameRate, true},
        {1310, QStringLiteral("ExtExecSoftTrigger"), newFrame, true},
        {1311, QStringLiteral("ExtInvoke"), extInvoke, true},
        {1312, QStringLiteral("ExtRefreshImage"), newFrame, true},
        {1313, QStringLiteral("ExtConnect"), extConnect, true},
        {1314, QStringLiteral("ExtDisconnect"), extDisconnect, true},
        {1315, QStringLiteral("ExtIsConnected"), extIsConnected, true},
        {1316, QStringLiteral("ExtGetConnectOption"), extGetConnectOption, true},
        {1317, QStringLiteral("ExtSetConnectOption"), extSetConnectOption, true},
        {0, QStringLiteral("GetCameraFormatList"), getCameraFormatList, true},
        {0, QStringLiteral("GetCameraFormat"), getCameraFormat, true},
        {0, QStringLiteral("SetCameraFormat"), setCameraFormat, true},
        {0, QStringLiteral("OpenFilterProperty"), openFilterProperty, true},
        {0, QStringLiteral("OpenPinProperty"), openPinProperty, true},
    };
}

} // namespace ozarsim
