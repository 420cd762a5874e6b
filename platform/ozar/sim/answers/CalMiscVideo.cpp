// The provider's answers to the catalogue commands of these families that have no rows elsewhere
// (FindChessboardCorners, DrawChessboardCorners and the Video commands have theirs).
//
// Calibrations are kept per provider. A camera maps world to camera coordinates by its extrinsic
// rotation R and translation t (camera = R * world + t) and projects through its matrix (fx, fy, cx,
// cy) and lens distortion (k1, k2, p1, p2); a robot maps world to robot coordinates by a 3 x 4 matrix
// (robot = A * world + b). Image coordinates of the calibration commands are whole-image pixels; the
// image-analysis commands of the Misc family work within the region of interest and answer positions
// relative to its origin, like every other command.

#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <QHash>
#include <QMap>
#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace ozarsim {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr qint32 kMaxUnit = 15; // camera and robot numbers run from 0 to this

// --- Answers -----------------------------------------------------------------------------------------------

// A list of points, each an array of two single-precision reals.
Variant pointList(const QList<QPointF> &points) {
    QList<Variant> list;
    for (const QPointF &p : points)
        list.append(singleArray({p.x(), p.y()}));
    return variantArray(list);
}

// --- Reading -----------------------------------------------------------------------------------------------

// Element i of an array parameter, itself an array of minCount..maxCount elements. Its refusals name
// the element, so a wrong point in a list is found.
ParamReader nested(const ParamReader &outer, const QString &command, int i, int minCount, int maxCount) {
    const Variant inner(outer.array(i));
    return ParamReader(QStringLiteral("%1 (element %2)").arg(command).arg(i), inner, minCount, maxCount);
}

QList<double> readReals(const ParamReader &p, int from, int count) {
    QList<double> values;
    for (int i = from; i < from + count; ++i)
        values.append(p.r8(i));
    return values;
}

QPointF readPoint(const ParamReader &p, const QString &command, int i) {
    const ParamReader xy = nested(p, command, i, 2, 2);
    return QPointF(xy.r8(0), xy.r8(1));
}

double positive(const ParamReader &p, int i, const QString &what) {
    const double v = p.r8(i);
    if (!(v > 0))
        p.fail(QStringLiteral("%1 (%2) must be above 0").arg(what).arg(v));
    return v;
}

// An image memory other than the file's own that must hold an image covering the file's region of
// interest; answered as grey pixels of that region.
QImage previousImage(CommandContext &ctx, const ParamReader &p, int i, QSize size) {
    const qint32 id = p.memoryId(ctx.provider, i, false);
    const QImage &image = ctx.provider.memory(id).image;
    if (image.isNull())
        p.fail(QStringLiteral("image memory %1 (%2) holds no image").arg(id).arg(p.where(i)));
    const QRect region(ctx.roiOrigin(), size);
    if (!image.rect().contains(region))
        p.fail(QStringLiteral("image memory %1 (%2 x %3) does not cover the %4 x %5 region at (%6, %7)")
                   .arg(id)
                   .arg(image.width())
                   .arg(image.height())
                   .arg(size.width())
                   .arg(size.height())
                   .arg(region.x())
                   .arg(region.y()));
    return toGray(image.copy(region));
}

// --- Small linear algebra ----------------------------------------------------------------------------------

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<double, 9>; // row by row

constexpr Mat3 kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

Vec3 mul(const Mat3 &m, const Vec3 &v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Mat3 transposed(const Mat3 &m) {
    return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
}

std::optional<Mat3> inverted(const Mat3 &m) {
    const double c0 = m[4] * m[8] - m[5] * m[7], c1 = m[5] * m[6] - m[3] * m[8],
                 c2 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    double scale = 0;
    for (double v : m)
        scale = std::max(scale, std::abs(v));
    if (std::abs(det) <= 1e-12 * scale * scale * scale || scale == 0)
        return std::nullopt;
    return Mat3{c0 / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
                c1 / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
                c2 / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

// Solves the n x n system a x = b (a row by row) by elimination with partial pivoting; none when the
// system is singular.
std::optional<std::vector<double>> solve(std::vector<double> a, std::vector<double> b) {
    const size_t n = b.size();
    double scale = 0;
    for (double v : a)
        scale = std::max(scale, std::abs(v));
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < n; ++r) {
            if (std::abs(a[r * n + col]) > std::abs(a[pivot * n + col]))
                pivot = r;
        }
        if (std::abs(a[pivot * n + col]) <= 1e-12 * scale)
            return std::nullopt;
        for (size_t k = 0; k < n; ++k)
            std::swap(a[col * n + k], a[pivot * n + k]);
        std::swap(b[col], b[pivot]);
        for (size_t r = col + 1; r < n; ++r) {
            const double f = a[r * n + col] / a[col * n + col];
            for (size_t k = col; k < n; ++k)
                a[r * n + k] -= f * a[col * n + k];
            b[r] -= f * b[col];
        }
    }
    std::vector<double> x(n);
    for (size_t r = n; r-- > 0;) {
        double s = b[r];
        for (size_t k = r + 1; k < n; ++k)
            s -= a[r * n + k] * x[k];
        x[r] = s / a[r * n + r];
    }
    return x;
}

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// The homography that maps each from-point onto its to-point (least squares for more than four
// pairs), with its last element 1; none for degenerate points. The points are first moved to their
// centroid and scaled, which keeps the equations well conditioned for pixel coordinates.
std::optional<Mat3> homography(const QList<QPointF> &from, const QList<QPointF> &to) {
    const auto normaliser = [](const QList<QPointF> &pts) {
        QPointF c(0, 0);
        for (const QPointF &p : pts)
            c += p;
        c /= double(pts.size());
        double mean = 0;
        for (const QPointF &p : pts)
            mean += length(p - c);
        mean /= double(pts.size());
        const double s = mean > 0 ? std::numbers::sqrt2 / mean : 1.0;
        return Mat3{s, 0, -s * c.x(), 0, s, -s * c.y(), 0, 0, 1};
    };
    const Mat3 t1 = normaliser(from), t2 = normaliser(to);
    std::vector<double> ata(64, 0.0), atb(8, 0.0);
    for (qsizetype i = 0; i < from.size(); ++i) {
        const Vec3 p = mul(t1, {from[i].x(), from[i].y(), 1});
        const Vec3 q = mul(t2, {to[i].x(), to[i].y(), 1});
        const double rows[2][9] = {{p[0], p[1], 1, 0, 0, 0, -q[0] * p[0], -q[0] * p[1], q[0]},
                                   {0, 0, 0, p[0], p[1], 1, -q[1] * p[0], -q[1] * p[1], q[1]}};
        for (const auto &row : rows) {
            for (size_t r = 0; r < 8; ++r) {
                for (size_t c = 0; c < 8; ++c)
                    ata[r * 8 + c] += row[r] * row[c];
                atb[r] += row[r] * row[8];
            }
        }
    }
    const std::optional<std::vector<double>> h = solve(ata, atb);
    const std::optional<Mat3> t2inv = inverted(t2);
    if (!h || !t2inv)
        return std::nullopt;
    const Mat3 hn = {(*h)[0], (*h)[1], (*h)[2], (*h)[3], (*h)[4], (*h)[5], (*h)[6], (*h)[7], 1};
    // H = T2^-1 * Hn * T1
    Mat3 m{}, out{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            for (size_t k = 0; k < 3; ++k)
                m[r * 3 + c] += hn[r * 3 + k] * t1[k * 3 + c];
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            for (size_t k = 0; k < 3; ++k)
                out[r * 3 + c] += (*t2inv)[r * 3 + k] * m[k * 3 + c];
    if (std::abs(out[8]) < 1e-12)
        return std::nullopt;
    for (double &v : out)
        v /= out[8];
    return out;
}

// --- Calibration data --------------------------------------------------------------------------------------

struct CameraCalibration {
    // A nominal camera before any calibration: 800 pixels focal length, centred on a 640 x 480 image,
    // looking straight down the world Z axis from 1000 units.
    std::array<double, 4> matrix{800, 800, 319.5, 239.5}; // fx, fy, cx, cy
    std::array<double, 4> distortion{};                   // k1, k2, p1, p2
    Mat3 rotation = kIdentity;
    Vec3 translation{0, 0, 1000};
    QString description;
};

struct RobotCalibration {
    Mat3 a = kIdentity;
    Vec3 b{0, 0, 0};
    QString description;
};

struct CalibrationStore {
    QMap<qint32, CameraCalibration> cameras;
    QMap<qint32, RobotCalibration> robots;
};

// The calibrations of one provider, dropped with it.
CalibrationStore &storeOf(ImageProvider &provider) {
    // Never destroyed: a provider that outlives the program's statics still finds the table.
    static auto *stores = new QHash<const ImageProvider *, CalibrationStore>;
    const ImageProvider *key = &provider;
    auto it = stores->find(key);
    if (it == stores->end()) {
        QObject::connect(&provider, &QObject::destroyed, [key] { stores->remove(key); });
        it = stores->insert(key, CalibrationStore{});
    }
    return *it;
}

CameraCalibration &cameraAt(CommandContext &ctx, const ParamReader &p, int i) {
    return storeOf(ctx.provider).cameras[p.i4In(i, 0, kMaxUnit, QStringLiteral("the camera number"))];
}

RobotCalibration &robotAt(CommandContext &ctx, const ParamReader &p, int i) {
    return storeOf(ctx.provider).robots[p.i4In(i, 0, kMaxUnit, QStringLiteral("the robot number"))];
}

QPointF distorted(const CameraCalibration &c, QPointF n) {
    const auto [k1, k2, p1, p2] = c.distortion;
    const double x = n.x(), y = n.y(), r2 = x * x + y * y;
    const double radial = 1 + k1 * r2 + k2 * r2 * r2;
    return QPointF(x * radial + 2 * p1 * x * y + p2 * (r2 + 2 * x * x),
                   y * radial + p1 * (r2 + 2 * y * y) + 2 * p2 * x * y);
}

// The normalised image point whose distortion gives d, by fixed-point iteration.
QPointF undistorted(const CameraCalibration &c, QPointF d) {
    QPointF n = d;
    for (int i = 0; i < 20; ++i)
        n -= distorted(c, n) - d;
    return n;
}

QPointF normalisedOf(const CameraCalibration &c, QPointF pixel) {
    return QPointF((pixel.x() - c.matrix[2]) / c.matrix[0], (pixel.y() - c.matrix[3]) / c.matrix[1]);
}

QPointF pixelOf(const CameraCalibration &c, QPointF n) {
    return QPointF(c.matrix[0] * n.x() + c.matrix[2], c.matrix[1] * n.y() + c.matrix[3]);
}

// The image position of a world point, or none when it lies behind the camera.
std::optional<QPointF> project(const CameraCalibration &c, const Vec3 &world) {
    const Vec3 r = mul(c.rotation, world);
    const Vec3 cam = {r[0] + c.translation[0], r[1] + c.translation[1], r[2] + c.translation[2]};
    if (!(cam[2] > 1e-9))
        return std::nullopt;
    return pixelOf(c, distorted(c, QPointF(cam[0] / cam[2], cam[1] / cam[2])));
}

// The world point on the plane Z = worldZ that the camera sees at an image position.
Vec3 backProject(const QString &command, const CameraCalibration &c, QPointF pixel, double worldZ,
                 bool undistort) {
    QPointF n = normalisedOf(c, pixel);
    if (undistort)
        n = undistorted(c, n);
    const Mat3 rt = transposed(c.rotation);
    const Vec3 centreR = mul(rt, c.translation);
    const Vec3 centre = {-centreR[0], -centreR[1], -centreR[2]};
    const Vec3 dir = mul(rt, {n.x(), n.y(), 1});
    if (std::abs(dir[2]) < 1e-12)
        refuse(command, QStringLiteral("the line of sight runs parallel to the plane Z = %1").arg(worldZ));
    const double s = (worldZ - centre[2]) / dir[2];
    return {centre[0] + s * dir[0], centre[1] + s * dir[1], worldZ};
}

Vec3 robotFromWorld(const RobotCalibration &r, const Vec3 &w) {
    const Vec3 v = mul(r.a, w);
    return {v[0] + r.b[0], v[1] + r.b[1], v[2] + r.b[2]};
}

Vec3 worldFromRobot(const QString &command, const RobotCalibration &r, const Vec3 &robot) {
    const std::optional<Mat3> inv = inverted(r.a);
    if (!inv)
        refuse(command, QStringLiteral("the robot's calibration matrix cannot be inverted"));
    return mul(*inv, {robot[0] - r.b[0], robot[1] - r.b[1], robot[2] - r.b[2]});
}

// Twelve values: the matrix row by row, then the translation.
QList<double> twelve(const Mat3 &m, const Vec3 &t) {
    QList<double> values(m.begin(), m.end());
    values.append(t[0]);
    values.append(t[1]);
    values.append(t[2]);
    return values;
}

// The inverse of the mapping x -> m x + t, when m is a rotation or any invertible matrix.
std::optional<std::pair<Mat3, Vec3>> invertedMapping(const Mat3 &m, const Vec3 &t) {
    const std::optional<Mat3> inv = inverted(m);
    if (!inv)
        return std::nullopt;
    const Vec3 it = mul(*inv, t);
    return std::pair{*inv, Vec3{-it[0], -it[1], -it[2]}};
}

// --- Chessboard calibration -------------------------------------------------------------------------------

// The board's inner corners in an image memory, in whole-image pixels; refuses when the board is not
// found.
QList<QPointF> boardCorners(CommandContext &ctx, qint32 memoryId, int w, int h) {
    if (ctx.provider.memory(memoryId).image.isNull())
        refuse(ctx.command, QStringLiteral("image memory %1 holds no image").arg(memoryId));
    const CommandRow *finder = FindImageCommand(QStringLiteral("FindChessboardCorners"));
    CommandContext at{ctx.provider, memoryId, finder->name};
    const Variant answer =
        finder->handler(at, variantArray({Variant(qint32(w)), Variant(qint32(h)), Variant(qint32(1))}));
    if (answer.array().at(0).toI4() == 0)
        refuse(ctx.command, QStringLiteral("no chessboard of %1 x %2 inner corners in image memory %3")
                                .arg(w)
                                .arg(h)
                                .arg(memoryId));
    const QPointF origin(at.roiOrigin());
    QList<QPointF> corners;
    for (const Variant &c : answer.array().at(1).array().toList())
        corners.append(QPointF(c.array().at(0).toR8(), c.array().at(1).toR8()) + origin);
    return corners;
}

// Places the world's origin on the board's first corner, X along its rows and Y along its columns,
// seen face-on: the distance follows from the corner spacing and the square size.
void placeBoard(CameraCalibration &c, const QList<QPointF> &corners, int w, int h, double square) {
    const QPointF p0 = corners[0], pRow = corners[w - 1], pCol = corners[qsizetype(h - 1) * w];
    const double spacing = (length(pRow - p0) / (w - 1) + length(pCol - p0) / (h - 1)) / 2;
    const double z = c.matrix[0] * square / spacing;
    const double angle = std::atan2(pRow.y() - p0.y(), pRow.x() - p0.x());
    const double cs = std::cos(angle), sn = std::sin(angle);
    c.rotation = {cs, -sn, 0, sn, cs, 0, 0, 0, 1};
    const QPointF n = undistorted(c, normalisedOf(c, p0));
    c.translation = {n.x() * z, n.y() * z, z};
}

struct BoardSeries {
    qint32 first;
    qint32 count;
    qint32 w;
    qint32 h;
    double square;
};

BoardSeries readSeries(CommandContext &ctx, const ParamReader &p) {
    BoardSeries s{};
    s.first = p.memoryId(ctx.provider, 0, false);
    s.count = p.i4In(1, 1, 100, QStringLiteral("the image count"));
    s.w = p.i4In(2, 2, 100, QStringLiteral("the board width"));
    s.h = p.i4In(3, 2, 100, QStringLiteral("the board height"));
    s.square = positive(p, 4, QStringLiteral("the square size"));
    p.i4(5); // the calibration flags: the face-on model has nothing to switch
    return s;
}

// Every image of the series must show the board; the camera gets a nominal matrix for the first
// image's size (a board seen face-on fixes no focal length), no distortion, and the first view's pose.
void calibrateSeries(CommandContext &ctx, CameraCalibration &c, const BoardSeries &s) {
    QList<QPointF> firstCorners;
    for (qint32 k = 0; k < s.count; ++k) {
        const qint32 id = s.first + k;
        if (!ctx.provider.isValidMemoryId(id))
            refuse(ctx.command,
                   QStringLiteral("image %1 of the series (ID %2) names no image memory").arg(k).arg(id));
        const QList<QPointF> corners = boardCorners(ctx, id, s.w, s.h);
        if (k == 0)
            firstCorners = corners;
    }
    const QImage &image = ctx.provider.memory(s.first).image;
    const double f = 1.25 * image.width();
    c.matrix = {f, f, (image.width() - 1) / 2.0, (image.height() - 1) / 2.0};
    c.distortion = {0, 0, 0, 0};
    placeBoard(c, firstCorners, s.w, s.h, s.square);
}

// --- Calibration commands ----------------------------------------------------------------------------------

// CalibrateCamera: first image, image count, board width, board height, square size, flags, camera.
Variant calibrateCamera(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 7, 7);
    const BoardSeries s = readSeries(ctx, p);
    CameraCalibration &c = cameraAt(ctx, p, 6);
    CameraCalibration next = c;
    calibrateSeries(ctx, next, s);
    c = next;
    return Variant();
}

// ModifyCamCalExtDat: image, board width, board height, square size, flags, camera. Only the pose
// changes.
Variant modifyCamCalExtDat(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 6, 6);
    const qint32 id = p.memoryId(ctx.provider, 0, false);
    const qint32 w = p.i4In(1, 2, 100, QStringLiteral("the board width"));
    const qint32 h = p.i4In(2, 2, 100, QStringLiteral("the board height"));
    const double square = positive(p, 3, QStringLiteral("the square size"));
    p.i4(4);
    CameraCalibration &c = cameraAt(ctx, p, 5);
    placeBoard(c, boardCorners(ctx, id, w, h), w, h, square);
    return Variant();
}

// CalibrateCamRob: the series of CalibrateCamera, then one robot pose (nine values) per image.
Variant calibrateCamRob(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 8, 8);
    const BoardSeries s = readSeries(ctx, p);
    CameraCalibration &c = cameraAt(ctx, p, 6);
    const ParamReader poses = nested(p, ctx.command, 7, 1, std::numeric_limits<int>::max());
    if (poses.count() != s.count)
        p.fail(QStringLiteral("needs one robot pose per image: %1 poses for %2 images")
                   .arg(poses.count())
                   .arg(s.count));
    for (int i = 0; i < poses.count(); ++i)
        readReals(nested(poses, QStringLiteral("%1 (element 7)").arg(ctx.command), i, 9, 9), 0, 9);
    CameraCalibration next = c;
    calibrateSeries(ctx, next, s);
    c = next;
    return Variant();
}

// SetCamCalDat: Array(matrix of 4, distortion of 4, extrinsic of 12, camera).
Variant setCamCalDat(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const QList<double> matrix = readReals(nested(p, ctx.command, 0, 4, 4), 0, 4);
    const QList<double> distortion = readReals(nested(p, ctx.command, 1, 4, 4), 0, 4);
    const QList<double> ext = readReals(nested(p, ctx.command, 2, 12, 12), 0, 12);
    if (!(matrix[0] != 0 && matrix[1] != 0))
        p.fail(QStringLiteral("the focal lengths fx and fy must not be 0"));
    CameraCalibration &c = cameraAt(ctx, p, 3);
    std::copy(matrix.begin(), matrix.end(), c.matrix.begin());
    std::copy(distortion.begin(), distortion.end(), c.distortion.begin());
    std::copy(ext.begin(), ext.begin() + 9, c.rotation.begin());
    std::copy(ext.begin() + 9, ext.end(), c.translation.begin());
    return Variant();
}

// GetCamCalDat: the camera alone; answers Array(matrix, distortion, extrinsic).
Variant getCamCalDat(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const CameraCalibration &c = cameraAt(ctx, p, 0);
    return variantArray({realArray(QList<double>(c.matrix.begin(), c.matrix.end())),
                         realArray(QList<double>(c.distortion.begin(), c.distortion.end())),
                         realArray(twelve(c.rotation, c.translation))});
}

// SetCamCalExtDat: Array(extrinsic of 12, camera).
Variant setCamCalExtDat(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const QList<double> ext = readReals(nested(p, ctx.command, 0, 12, 12), 0, 12);
    CameraCalibration &c = cameraAt(ctx, p, 1);
    std::copy(ext.begin(), ext.begin() + 9, c.rotation.begin());
    std::copy(ext.begin() + 9, ext.end(), c.translation.begin());
    return Variant();
}

// GetCamCalExtDat: Array(inverse, camera); the inverse maps camera to world coordinates.
Variant getCamCalExtDat(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const bool inverse = p.boolean(0);
    const CameraCalibration &c = cameraAt(ctx, p, 1);
    if (!inverse)
        return realArray(twelve(c.rotation, c.translation));
    const auto inv = invertedMapping(c.rotation, c.translation);
    if (!inv)
        p.fail(QStringLiteral("the camera's rotation cannot be inverted"));
    return realArray(twelve(inv->first, inv->second));
}

// GetPosFromCam: image x, image y, world Z, camera, undistort; answers world X, Y, Z.
Variant getPosFromCam(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const QPointF pixel(p.r8(0), p.r8(1));
    const double z = p.r8(2);
    const CameraCalibration &c = cameraAt(ctx, p, 3);
    const Vec3 w = backProject(ctx.command, c, pixel, z, p.boolean(4));
    return realArray({w[0], w[1], w[2]});
}

QPointF projected(const QString &command, const CameraCalibration &c, const Vec3 &world) {
    const std::optional<QPointF> pixel = project(c, world);
    if (!pixel)
        refuse(command, QStringLiteral("the point (%1, %2, %3) lies behind the camera")
                            .arg(world[0])
                            .arg(world[1])
                            .arg(world[2]));
    return *pixel;
}

// GetCamPos: world X, Y, Z, camera; answers image x, y.
Variant getCamPos(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const Vec3 world = {p.r8(0), p.r8(1), p.r8(2)};
    const QPointF pixel = projected(ctx.command, cameraAt(ctx, p, 3), world);
    return realArray({pixel.x(), pixel.y()});
}

// Undistort2: destination, camera. Each pixel of the answer takes the source pixel that the lens
// bends it to (nearest neighbour; black outside the image).
Variant undistort2(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const CameraCalibration &c = cameraAt(ctx, p, 1);
    const QImage src = ctx.wholeImage();
    const int channels = src.format() == QImage::Format_Grayscale8 ? 1 : 3;
    QImage out(src.size(), src.format());
    out.fill(0);
    for (int y = 0; y < out.height(); ++y) {
        uchar *d = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const std::optional<QPoint> s =
                pixelOn(pixelOf(c, distorted(c, normalisedOf(c, QPointF(x, y)))), src.size());
            if (!s)
                continue;
            const uchar *from = src.constScanLine(s->y()) + s->x() * channels;
            std::copy(from, from + channels, d + x * channels);
        }
    }
    return ctx.deliver(dst, out);
}

// DrawXYAxes: destination, camera, red, green, blue. Draws the world's X and Y axes from its origin,
// each about 100 pixels long, with their letters, on a colour copy of the whole image.
Variant drawXYAxes(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const CameraCalibration &c = cameraAt(ctx, p, 1);
    const auto level = [&p](int i) { return int(std::lround(std::clamp(p.r8(i), 0.0, 255.0))); };
    const QColor colour(level(2), level(3), level(4));
    const double unit = 100 * std::max(c.translation[2], 1e-6) / c.matrix[0];
    const QPointF origin = projected(ctx.command, c, {0, 0, 0});
    const QPointF xEnd = projected(ctx.command, c, {unit, 0, 0});
    const QPointF yEnd = projected(ctx.command, c, {0, unit, 0});
    QImage canvas = toRgb(ctx.wholeImage()).convertToFormat(QImage::Format_RGB32);
    {
        QPainter g(&canvas);
        g.setRenderHint(QPainter::Antialiasing);
        g.translate(0.5, 0.5);
        g.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const auto &[end, letter] :
             {std::pair{xEnd, QStringLiteral("X")}, std::pair{yEnd, QStringLiteral("Y")}}) {
            g.drawLine(origin, end);
            const QPointF along = end - origin;
            const double len = std::max(length(along), 1e-9);
            const QPointF u = along / len, n(-u.y(), u.x());
            g.drawLine(end, end - 8 * u + 4 * n);
            g.drawLine(end, end - 8 * u - 4 * n);
            g.drawText(end + 10 * u - QPointF(4, -4), letter);
        }
    }
    return ctx.deliver(dst, canvas.convertToFormat(QImage::Format_RGB888));
}

// CalibrateRobot: robot, Array(pairs), each Array(Array(world x, y, z), Array(robot x, y, z)). The
// affine mapping has twelve unknowns, so it is fitted (least squares, about the points' centres) only
// from four or more pairs whose world points span space; anything less is refused with its cause
// rather than answered with a guess.
Variant calibrateRobot(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    RobotCalibration &r = robotAt(ctx, p, 0);
    const ParamReader pairs = nested(p, ctx.command, 1, 1, std::numeric_limits<int>::max());
    const QString pairCommand = QStringLiteral("%1 (element 1)").arg(ctx.command);
    QList<Vec3> world, robot;
    for (int i = 0; i < pairs.count(); ++i) {
        const ParamReader pair = nested(pairs, pairCommand, i, 2, 2);
        const QString pointCommand = QStringLiteral("%1 (element %2)").arg(pairCommand).arg(i);
        const QList<double> w = readReals(nested(pair, pointCommand, 0, 3, 3), 0, 3);
        const QList<double> q = readReals(nested(pair, pointCommand, 1, 3, 3), 0, 3);
        world.append({w[0], w[1], w[2]});
        robot.append({q[0], q[1], q[2]});
    }
    const qsizetype n = world.size();
    if (n < 4)
        p.fail(QStringLiteral("the robot's mapping needs at least 4 point pairs whose world points span "
                              "space, %1 given")
                   .arg(n));
    Vec3 worldMean{}, robotMean{};
    for (qsizetype i = 0; i < n; ++i)
        for (size_t k = 0; k < 3; ++k) {
            worldMean[k] += world[i][k] / double(n);
            robotMean[k] += robot[i][k] / double(n);
        }
    // The scatter of the world points and their covariance with each robot axis.
    Mat3 scatter{};
    std::array<Vec3, 3> cross{};
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3 d = {world[i][0] - worldMean[0], world[i][1] - worldMean[1], world[i][2] - worldMean[2]};
        for (size_t a = 0; a < 3; ++a) {
            for (size_t b = 0; b < 3; ++b)
                scatter[a * 3 + b] += d[a] * d[b];
            for (size_t k = 0; k < 3; ++k)
                cross[k][a] += d[a] * (robot[i][k] - robotMean[k]);
        }
    }
    const std::optional<Mat3> inverse = inverted(scatter);
    if (!inverse)
        p.fail(QStringLiteral("the world points of the %1 point pairs lie in one plane: the robot's mapping "
                              "needs pairs that span space")
                   .arg(n));
    for (size_t k = 0; k < 3; ++k) {
        const Vec3 row = mul(*inverse, cross[k]);
        std::copy(row.begin(), row.end(), r.a.begin() + qsizetype(k * 3));
    }
    const Vec3 shifted = mul(r.a, worldMean);
    for (size_t k = 0; k < 3; ++k)
        r.b[k] = robotMean[k] - shifted[k];
    return Variant();
}

// SetRobCalDat: robot, then the twelve values.
Variant setRobCalDat(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 13, 13);
    const QList<double> v = readReals(p, 1, 12);
    RobotCalibration &r = robotAt(ctx, p, 0);
    std::copy(v.begin(), v.begin() + 9, r.a.begin());
    std::copy(v.begin() + 9, v.end(), r.b.begin());
    return Variant();
}

// GetRobCalDat: robot, inverse; the inverse maps robot to world coordinates.
Variant getRobCalDat(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const RobotCalibration &r = robotAt(ctx, p, 0);
    if (!p.boolean(1))
        return realArray(twelve(r.a, r.b));
    const auto inv = invertedMapping(r.a, r.b);
    if (!inv)
        p.fail(QStringLiteral("the robot's calibration matrix cannot be inverted"));
    return realArray(twelve(inv->first, inv->second));
}

// GetPosFromRob: robot, robot X, Y, Z; answers world X, Y, Z.
Variant getPosFromRob(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const RobotCalibration &r = robotAt(ctx, p, 0);
    const Vec3 w = worldFromRobot(ctx.command, r, {p.r8(1), p.r8(2), p.r8(3)});
    return realArray({w[0], w[1], w[2]});
}

// GetRobPos: robot, world X, Y, Z; answers robot X, Y, Z.
Variant getRobPos(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const RobotCalibration &r = robotAt(ctx, p, 0);
    const Vec3 q = robotFromWorld(r, {p.r8(1), p.r8(2), p.r8(3)});
    return realArray({q[0], q[1], q[2]});
}

// GetRobPosFromCam: image x, image y, world Z, camera, robot, undistort; answers robot X, Y, Z.
Variant getRobPosFromCam(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 6, 6);
    const CameraCalibration &c = cameraAt(ctx, p, 3);
    const RobotCalibration &r = robotAt(ctx, p, 4);
    const Vec3 w = backProject(ctx.command, c, QPointF(p.r8(0), p.r8(1)), p.r8(2), p.boolean(5));
    const Vec3 q = robotFromWorld(r, w);
    return realArray({q[0], q[1], q[2]});
}

// GetCamPosFromRob: robot X, Y, Z, camera, robot; answers image x, y.
Variant getCamPosFromRob(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const CameraCalibration &c = cameraAt(ctx, p, 3);
    const RobotCalibration &r = robotAt(ctx, p, 4);
    const QPointF pixel =
        projected(ctx.command, c, worldFromRobot(ctx.command, r, {p.r8(0), p.r8(1), p.r8(2)}));
    return realArray({pixel.x(), pixel.y()});
}

Variant setCamDescription(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    cameraAt(ctx, p, 0).description = p.text(1);
    return Variant();
}

Variant getCamDescription(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    return Variant(cameraAt(ctx, p, 0).description);
}

Variant setRobDescription(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    robotAt(ctx, p, 0).description = p.text(1);
    return Variant();
}

Variant getRobDescription(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    return Variant(robotAt(ctx, p, 0).description);
}

// --- Grey planes and gradients -----------------------------------------------------------------------------

struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> v;
    float at(int x, int y) const { return v[size_t(y) * size_t(width) + size_t(x)]; }
    float clamped(int x, int y) const {
        return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }
};

Plane planeOf(const QImage &grey) {
    Plane p{grey.width(), grey.height(), {}};
    p.v.resize(size_t(p.width) * size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < p.width; ++x)
            p.v[size_t(y) * size_t(p.width) + size_t(x)] = s[x];
    }
    return p;
}

// Sobel derivatives; the border repeats its pixels.
struct Gradients {
    Plane gx, gy;
};

Gradients sobel(const Plane &img) {
    Gradients g{{img.width, img.height, std::vector<float>(img.v.size())},
                {img.width, img.height, std::vector<float>(img.v.size())}};
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const auto c = [&img](int dx, int dy, int xx, int yy) { return img.clamped(xx + dx, yy + dy); };
            const float dx = (c(1, -1, x, y) + 2 * c(1, 0, x, y) + c(1, 1, x, y)) -
                             (c(-1, -1, x, y) + 2 * c(-1, 0, x, y) + c(-1, 1, x, y));
            const float dy = (c(-1, 1, x, y) + 2 * c(0, 1, x, y) + c(1, 1, x, y)) -
                             (c(-1, -1, x, y) + 2 * c(0, -1, x, y) + c(1, -1, x, y));
            g.gx.v[size_t(y) * size_t(img.width) + size_t(x)] = dx;
            g.gy.v[size_t(y) * size_t(img.width) + size_t(x)] = dy;
        }
    }
    return g;
}

// --- Corners -----------------------------------------------------------------------------------------------

// GoodFeaturesToTrackEx: max corners (0: no limit), quality level, min distance, block size. The
// smaller eigenvalue of the gradients' structure tensor over the block, local maxima of at least the
// quality level times the strongest, strongest first, each at least the min distance from those kept.
Variant goodFeaturesToTrack(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 maxCorners = p.i4(0);
    const double quality = p.r8(1);
    if (!(quality > 0 && quality <= 1))
        p.fail(QStringLiteral("the quality level (%1) must lie above 0 and not above 1").arg(quality));
    const double minDistance = p.nonNegative(2, QStringLiteral("the min distance"));
    const qint32 block = p.i4In(3, 1, 31, QStringLiteral("the block size"));
    const Plane img = planeOf(toGray(ctx.sourceImage()));
    const Gradients g = sobel(img);
    const int w = img.width, h = img.height;
    // Summed-area tables of gx², gx·gy and gy².
    const size_t stride = size_t(w) + 1;
    std::vector<double> sxx(stride * size_t(h + 1)), sxy(sxx.size()), syy(sxx.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = g.gx.at(x, y), dy = g.gy.at(x, y);
            const size_t i = size_t(y + 1) * stride + size_t(x + 1);
            const size_t up = i - stride, left = i - 1, diag = up - 1;
            sxx[i] = dx * dx + sxx[up] + sxx[left] - sxx[diag];
            sxy[i] = dx * dy + sxy[up] + sxy[left] - sxy[diag];
            syy[i] = dy * dy + syy[up] + syy[left] - syy[diag];
        }
    }
    const auto boxSum = [&](const std::vector<double> &s, int x0, int y0, int x1, int y1) {
        return s[size_t(y1 + 1) * stride + size_t(x1 + 1)] - s[size_t(y0) * stride + size_t(x1 + 1)] -
               s[size_t(y1 + 1) * stride + size_t(x0)] + s[size_t(y0) * stride + size_t(x0)];
    };
    const int half = block / 2;
    std::vector<double> response(size_t(w) * size_t(h));
    double strongest = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - half), y0 = std::max(0, y - half);
            const int x1 = std::min(w - 1, x + half), y1 = std::min(h - 1, y + half);
            const double a = boxSum(sxx, x0, y0, x1, y1), b = boxSum(sxy, x0, y0, x1, y1),
                         c = boxSum(syy, x0, y0, x1, y1);
            const double lambda = (a + c) / 2 - std::sqrt((a - c) * (a - c) / 4 + b * b);
            response[size_t(y) * size_t(w) + size_t(x)] = lambda;
            strongest = std::max(strongest, lambda);
        }
    }
    struct Candidate {
        double r;
        int x, y;
    };
    std::vector<Candidate> candidates;
    const double floor = quality * strongest;
    for (int y = 1; y + 1 < h; ++y) {
        for (int x = 1; x + 1 < w; ++x) {
            const double r = response[size_t(y) * size_t(w) + size_t(x)];
            if (!(r > 0) || r < floor)
                continue;
            bool peak = true;
            for (int dy = -1; dy <= 1 && peak; ++dy)
                for (int dx = -1; dx <= 1 && peak; ++dx) {
                    const double n = response[size_t(y + dy) * size_t(w) + size_t(x + dx)];
                    // Ties go to the first pixel in reading order, so a plateau gives one corner.
                    peak = (dy < 0 || (dy == 0 && dx < 0)) ? n < r : n <= r;
                }
            if (peak)
                candidates.push_back({r, x, y});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.r > b.r; });
    QList<QPointF> kept;
    for (const Candidate &c : candidates) {
        if (maxCorners > 0 && kept.size() >= maxCorners)
            break;
        const QPointF q(c.x, c.y);
        const bool far = std::all_of(kept.begin(), kept.end(),
                                     [&](const QPointF &k) { return length(k - q) >= minDistance; });
        if (far)
            kept.append(q);
    }
    return pointList(kept);
}

// FindCornerSubPixEx: Array(corners, window half-width, half-height, zero-zone half-width,
// half-height (-1: none), criteria type (1 iterations, 2 epsilon, 3 both), max iterations, epsilon).
// Each corner moves to where the gradients in its window, taken as lines through their pixels, meet
// by least squares.
Variant findCornerSubPix(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 8, 8);
    const ParamReader corners = nested(p, ctx.command, 0, 0, std::numeric_limits<int>::max());
    const qint32 winW = p.i4In(1, 1, 100, QStringLiteral("the window width"));
    const qint32 winH = p.i4In(2, 1, 100, QStringLiteral("the window height"));
    const qint32 zeroW = p.i4In(3, -1, 99, QStringLiteral("the zero-zone width"));
    const qint32 zeroH = p.i4In(4, -1, 99, QStringLiteral("the zero-zone height"));
    const qint32 criteria = p.i4In(5, 1, 3, QStringLiteral("the criteria type"));
    const qint32 maxIter = (criteria & 1) ? p.i4In(6, 1, 1000, QStringLiteral("the max iterations")) : 100;
    const double epsilon = (criteria & 2) ? p.nonNegative(7, QStringLiteral("the epsilon")) : 0.0;
    const Plane img = planeOf(toGray(ctx.sourceImage()));
    const QString cornerCommand = QStringLiteral("%1 (element 0)").arg(ctx.command);
    QList<QPointF> refined;
    for (int i = 0; i < corners.count(); ++i) {
        const QPointF start = readPoint(corners, cornerCommand, i);
        QPointF q = start;
        for (int iteration = 0; iteration < maxIter; ++iteration) {
            double a = 0, b = 0, c = 0, bx = 0, by = 0;
            // A window that far off the image, or farther, holds none of its pixels.
            const int cx = roundedWithin(q.x(), -winW - 1, img.width + winW);
            const int cy = roundedWithin(q.y(), -winH - 1, img.height + winH);
            for (int y = cy - winH; y <= cy + winH; ++y) {
                for (int x = cx - winW; x <= cx + winW; ++x) {
                    if (x < 1 || y < 1 || x >= img.width - 1 || y >= img.height - 1)
                        continue;
                    if (zeroW >= 0 && zeroH >= 0 && std::abs(x - cx) <= zeroW && std::abs(y - cy) <= zeroH)
                        continue;
                    const double gx = 0.5 * (img.at(x + 1, y) - img.at(x - 1, y));
                    const double gy = 0.5 * (img.at(x, y + 1) - img.at(x, y - 1));
                    a += gx * gx;
                    b += gx * gy;
                    c += gy * gy;
                    bx += gx * gx * x + gx * gy * y;
                    by += gx * gy * x + gy * gy * y;
                }
            }
            const double det = a * c - b * b;
            if (std::abs(det) < 1e-9)
                break;
            const QPointF next((c * bx - b * by) / det, (a * by - b * bx) / det);
            const double moved = length(next - q);
            q = next;
            if ((criteria & 2) && moved <= epsilon)
                break;
        }
        // A corner that runs out of its window had no corner there: it keeps its place.
        if (std::abs(q.x() - start.x()) > winW || std::abs(q.y() - start.y()) > winH)
            q = start;
        refined.append(q);
    }
    return pointList(refined);
}

// --- Moments -----------------------------------------------------------------------------------------------

// MomentsEx: the binary threshold alone (-1: the grey levels are the weights; otherwise a pixel above
// it weighs 1). Answers Array(m00, m10, m01, m20, m11, m02, m30, m21, m12, m03; mu20, mu11, mu02,
// mu30, mu21, mu12, mu03; 1 / sqrt(m00)).
Variant momentsEx(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const double threshold = p.r8(0);
    const QImage grey = toGray(ctx.sourceImage());
    double m[10] = {};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const double v = threshold < 0 ? s[x] : (s[x] > threshold ? 1.0 : 0.0);
            if (v == 0)
                continue;
            const double x1 = x, y1 = y, x2 = x1 * x1, y2 = y1 * y1;
            m[0] += v;
            m[1] += v * x1;
            m[2] += v * y1;
            m[3] += v * x2;
            m[4] += v * x1 * y1;
            m[5] += v * y2;
            m[6] += v * x2 * x1;
            m[7] += v * x2 * y1;
            m[8] += v * x1 * y2;
            m[9] += v * y2 * y1;
        }
    }
    QList<double> central(7, 0.0);
    double invSqrt = 0;
    if (m[0] > 0) {
        const double cx = m[1] / m[0], cy = m[2] / m[0];
        central = {m[3] - cx * m[1],
                   m[4] - cx * m[2],
                   m[5] - cy * m[2],
                   m[6] - 3 * cx * m[3] + 2 * cx * cx * m[1],
                   m[7] - 2 * cx * m[4] - cy * m[3] + 2 * cx * cx * m[2],
                   m[8] - 2 * cy * m[4] - cx * m[5] + 2 * cy * cy * m[1],
                   m[9] - 3 * cy * m[5] + 2 * cy * cy * m[2]};
        invSqrt = 1 / std::sqrt(m[0]);
    }
    return variantArray(
        {realArray(QList<double>(std::begin(m), std::end(m))), realArray(central), Variant(invSqrt)});
}

// MeasureInfo: the ten spatial moments of MomentsEx. Answers Array(area, centre x, centre y, angle of
// the main axis in degrees).
Variant measureInfo(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 10, 10);
    const QList<double> m = readReals(p, 0, 10);
    if (!(m[0] > 0))
        return realArray({0, 0, 0, 0});
    const double cx = m[1] / m[0], cy = m[2] / m[0];
    const double mu20 = m[3] / m[0] - cx * cx, mu11 = m[4] / m[0] - cx * cy, mu02 = m[5] / m[0] - cy * cy;
    const double angle = 0.5 * std::atan2(2 * mu11, mu20 - mu02) * 180 / kPi;
    return realArray({m[0], cx, cy, angle});
}

// --- Hough transforms --------------------------------------------------------------------------------------

// The part of the line x cos t + y sin t = rho inside a w x h image (Liang-Barsky clipping).
std::optional<std::pair<QPointF, QPointF>> clipLine(double rho, double theta, int w, int h) {
    const QPointF base(rho * std::cos(theta), rho * std::sin(theta));
    const QPointF dir(-std::sin(theta), std::cos(theta));
    double t0 = -1e9, t1 = 1e9;
    const auto clip = [&](double start, double d, double lo, double hi) {
        if (std::abs(d) < 1e-12)
            return start >= lo && start <= hi;
        double a = (lo - start) / d, b = (hi - start) / d;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (!clip(base.x(), dir.x(), 0, w - 1) || !clip(base.y(), dir.y(), 0, h - 1))
        return std::nullopt;
    return std::pair{base + t0 * dir, base + t1 * dir};
}

// HoughLines: method (0 standard, 1 probabilistic, 2 multi-scale), rho step, theta step in degrees,
// vote threshold, param 1 and param 2 (probabilistic: min length and max gap). Edges are pixels with
// a Sobel gradient of 128 or more; each line answers Long(x1, y1, x2, y2), strongest first, at most 50.
// The standard and multi-scale lines run across the whole image; the probabilistic ones cover the
// longest run of edge pixels along the line.
Variant houghLines(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 6, 6);
    const qint32 method = p.i4In(0, 0, 2, QStringLiteral("the method"));
    const double rhoStep = positive(p, 1, QStringLiteral("the rho resolution"));
    const double thetaStep = positive(p, 2, QStringLiteral("the theta resolution"));
    const qint32 threshold =
        p.i4In(3, 1, std::numeric_limits<qint32>::max(), QStringLiteral("the threshold"));
    const double minLength = p.nonNegative(4, QStringLiteral("param 1"));
    const double maxGap = p.nonNegative(5, QStringLiteral("param 2"));
    const Plane img = planeOf(toGray(ctx.sourceImage()));
    const Gradients g = sobel(img);
    const int w = img.width, h = img.height;
    std::vector<bool> edge(img.v.size());
    std::vector<QPoint> edges;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(g.gx.at(x, y), g.gy.at(x, y)) >= 128) {
                edge[size_t(y) * size_t(w) + size_t(x)] = true;
                edges.push_back(QPoint(x, y));
            }
    // The accumulator's angles and distances, counted wide: a resolution so fine that either count, or
    // the cells of both, has no 32-bit number is refused rather than cut to a wrong count.
    constexpr double kMaxCount = std::numeric_limits<qint32>::max();
    const double angles = std::max(1.0, std::round(180.0 / thetaStep));
    const double reach = std::ceil(std::hypot(w, h) / rhoStep);
    if (angles > kMaxCount)
        p.fail(QStringLiteral("the theta resolution (%1) gives more angles than the accumulator can count")
                   .arg(thetaStep));
    if (2 * reach + 1 > kMaxCount)
        p.fail(QStringLiteral("the rho resolution (%1) gives more distances than the accumulator can count")
                   .arg(rhoStep));
    if (angles * (2 * reach + 1) > kMaxCount)
        p.fail(QStringLiteral("the rho (%1) and theta (%2) resolutions give more cells than the accumulator "
                              "can count")
                   .arg(rhoStep)
                   .arg(thetaStep));
    const int nTheta = int(angles);
    const int offset = int(reach);
    const int nRho = 2 * offset + 1;
    std::vector<int> acc(size_t(nTheta) * size_t(nRho), 0);
    std::vector<double> cosT(static_cast<size_t>(nTheta)), sinT(static_cast<size_t>(nTheta));
    for (int t = 0; t < nTheta; ++t) {
        cosT[size_t(t)] = std::cos(t * kPi / nTheta);
        sinT[size_t(t)] = std::sin(t * kPi / nTheta);
    }
    for (const QPoint &e : edges)
        for (int t = 0; t < nTheta; ++t) {
            const int r =
                int(std::lround((e.x() * cosT[size_t(t)] + e.y() * sinT[size_t(t)]) / rhoStep)) + offset;
            ++acc[size_t(t) * size_t(nRho) + size_t(r)];
        }
    struct Peak {
        int votes, t, r;
    };
    std::vector<Peak> peaks;
    for (int t = 0; t < nTheta; ++t)
        for (int r = 0; r < nRho; ++r) {
            const int v = acc[size_t(t) * size_t(nRho) + size_t(r)];
            if (v < threshold)
                continue;
            bool peak = true;
            for (int dt = -1; dt <= 1 && peak; ++dt)
                for (int dr = -1; dr <= 1 && peak; ++dr) {
                    const int tt = t + dt, rr = r + dr;
                    if ((dt == 0 && dr == 0) || tt < 0 || tt >= nTheta || rr < 0 || rr >= nRho)
                        continue;
                    const int n = acc[size_t(tt) * size_t(nRho) + size_t(rr)];
                    peak = (dt < 0 || (dt == 0 && dr < 0)) ? n < v : n <= v;
                }
            if (peak)
                peaks.push_back({v, t, r});
        }
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const Peak &a, const Peak &b) { return a.votes > b.votes; });
    QList<Variant> lines;
    std::vector<Peak> kept;
    for (const Peak &pk : peaks) {
        if (lines.size() >= 50)
            break;
        // A thick edge gives neighbouring peaks: keep the strongest of them.
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const Peak &k) {
            return std::abs(k.t - pk.t) <= 2 && std::abs(k.r - pk.r) <= 3;
        });
        if (near)
            continue;
        kept.push_back(pk);
        const double theta = pk.t * kPi / nTheta, rho = (pk.r - offset) * rhoStep;
        auto segment = clipLine(rho, theta, w, h);
        if (!segment)
            continue;
        if (method == 1) {
            const QPointF a = segment->first, d = segment->second - segment->first;
            const int steps = int(std::ceil(length(d)));
            int runStart = -1, lastEdge = -1, bestStart = 0, bestEnd = -1;
            for (int s = 0; s <= steps; ++s) {
                const QPointF q = a + d * (steps ? double(s) / steps : 0.0);
                const int x = int(std::lround(q.x())), y = int(std::lround(q.y()));
                if (!edge[size_t(y) * size_t(w) + size_t(x)])
                    continue;
                if (runStart < 0 || s - lastEdge - 1 > maxGap)
                    runStart = s;
                lastEdge = s;
                if (lastEdge - runStart > bestEnd - bestStart) {
                    bestStart = runStart;
                    bestEnd = lastEdge;
                }
            }
            if (bestEnd < 0 || bestEnd - bestStart < minLength)
                continue;
            segment = std::pair{a + d * (steps ? double(bestStart) / steps : 0.0),
                                a + d * (steps ? double(bestEnd) / steps : 0.0)};
        }
        lines.append(
            longArray({qint32(std::lround(segment->first.x())), qint32(std::lround(segment->first.y())),
                       qint32(std::lround(segment->second.x())), qint32(std::lround(segment->second.y()))}));
    }
    return variantArray(lines);
}

// HoughCircles: accumulator ratio (the accumulator's cells are this many pixels wide), min distance
// between centres, edge threshold (Sobel gradient), accumulator threshold, min radius, max radius (0:
// half the smaller side). Each edge pixel votes for centres along its gradient; a centre is kept
// when edge pixels whose gradients point at it cover at least 80% of a circle around it. Each circle
// answers Single(x, y, radius), strongest first.
Variant houghCircles(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 6, 6);
    const double dp = p.r8(0);
    if (!(dp >= 1 && dp <= 100))
        p.fail(QStringLiteral("the accumulator ratio (%1) must lie in 1..100").arg(dp));
    const double minDistance = p.nonNegative(1, QStringLiteral("the min distance"));
    const double edgeThreshold = positive(p, 2, QStringLiteral("the edge threshold"));
    const double accThreshold = positive(p, 3, QStringLiteral("the accumulator threshold"));
    const qint32 minR = p.i4In(4, 0, 10000, QStringLiteral("the min radius"));
    qint32 maxR = p.i4In(5, 0, 10000, QStringLiteral("the max radius"));
    const Plane img = planeOf(toGray(ctx.sourceImage()));
    const int w = img.width, h = img.height;
    if (maxR == 0)
        maxR = std::min(w, h) / 2;
    if (maxR < minR)
        p.fail(QStringLiteral("the max radius (%1) is below the min radius (%2)").arg(maxR).arg(minR));
    const Gradients g = sobel(img);
    struct Edge {
        int x, y;
        double ux, uy;
    };
    std::vector<Edge> edges;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double gx = g.gx.at(x, y), gy = g.gy.at(x, y), mag = std::hypot(gx, gy);
            if (mag >= edgeThreshold)
                edges.push_back({x, y, gx / mag, gy / mag});
        }
    const int aw = int(std::ceil(w / dp)), ah = int(std::ceil(h / dp));
    std::vector<int> acc(size_t(aw) * size_t(ah), 0);
    const int rFrom = std::max(1, int(minR));
    for (const Edge &e : edges)
        for (int sign : {-1, 1})
            for (int r = rFrom; r <= maxR; ++r) {
                const int ax = int((e.x + sign * r * e.ux) / dp), ay = int((e.y + sign * r * e.uy) / dp);
                if (ax < 0 || ay < 0 || ax >= aw || ay >= ah)
                    break;
                ++acc[size_t(ay) * size_t(aw) + size_t(ax)];
            }
    struct Peak {
        int votes;
        QPointF centre;
    };
    std::vector<Peak> peaks;
    for (int y = 0; y < ah; ++y)
        for (int x = 0; x < aw; ++x) {
            const int v = acc[size_t(y) * size_t(aw) + size_t(x)];
            if (v < accThreshold)
                continue;
            bool peak = true;
            double sx = 0, sy = 0, sw = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= aw || yy >= ah)
                        continue;
                    const int n = acc[size_t(yy) * size_t(aw) + size_t(xx)];
                    if (dx || dy)
                        peak = peak && ((dy < 0 || (dy == 0 && dx < 0)) ? n < v : n <= v);
                    sx += n * (xx + 0.5) * dp;
                    sy += n * (yy + 0.5) * dp;
                    sw += n;
                }
            if (peak)
                peaks.push_back({v, QPointF(sx / sw - 0.5, sy / sw - 0.5)});
        }
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const Peak &a, const Peak &b) { return a.votes > b.votes; });
    constexpr int kSectors = 36;
    QList<Variant> circles;
    QList<QPointF> centres;
    for (size_t k = 0; k < peaks.size() && k < 200; ++k) {
        const QPointF c = peaks[k].centre;
        if (std::any_of(centres.begin(), centres.end(),
                        [&](const QPointF &o) { return length(o - c) < minDistance; }))
            continue;
        // Per radius, the sectors of the circle that edge pixels pointing at the centre cover.
        std::vector<quint64> sectors(size_t(maxR) + 2, 0);
        for (const Edge &e : edges) {
            const double dx = e.x - c.x(), dy = e.y - c.y(), d = std::hypot(dx, dy);
            if (d < rFrom - 1 || d > maxR + 1 || d < 1)
                continue;
            if (std::abs(dx / d * e.ux + dy / d * e.uy) < 0.9)
                continue;
            const int sector = int((std::atan2(dy, dx) + kPi) / (2 * kPi) * kSectors) % kSectors;
            sectors[size_t(std::lround(d))] |= quint64(1) << sector;
        }
        int bestR = 0, bestCover = 0;
        for (int r = rFrom; r <= maxR; ++r) {
            const quint64 band = sectors[size_t(r - 1)] | sectors[size_t(r)] | sectors[size_t(r + 1)];
            const int cover = std::popcount(band);
            if (cover > bestCover) {
                bestCover = cover;
                bestR = r;
            }
        }
        if (bestCover < kSectors * 8 / 10)
            continue;
        centres.append(c);
        circles.append(singleArray({c.x(), c.y(), double(bestR)}));
    }
    return variantArray(circles);
}

// --- Fourier transforms ----------------------------------------------------------------------------------

using Complex = std::complex<double>;

void fft(std::vector<Complex> &a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * kPi / double(len) * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex wk(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= step;
            }
        }
    }
    if (inverse)
        for (Complex &x : a)
            x /= double(n);
}

// A 2-D transform of w x h values (both powers of two), rows then columns.
void fft2(std::vector<Complex> &data, int w, int h, bool inverse) {
    std::vector<Complex> line(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::copy_n(data.begin() + qsizetype(y) * w, w, line.begin());
        fft(line, inverse);
        std::copy(line.begin(), line.end(), data.begin() + qsizetype(y) * w);
    }
    line.resize(size_t(h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            line[size_t(y)] = data[size_t(y) * size_t(w) + size_t(x)];
        fft(line, inverse);
        for (int y = 0; y < h; ++y)
            data[size_t(y) * size_t(w) + size_t(x)] = line[size_t(y)];
    }
}

QImage greyOf(int w, int h, const std::vector<double> &values, double lo, double hi) {
    QImage out(w, h, QImage::Format_Grayscale8);
    const double span = hi > lo ? hi - lo : 1;
    for (int y = 0; y < h; ++y) {
        uchar *d = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            d[x] = uchar(std::lround(
                std::clamp((values[size_t(y) * size_t(w) + size_t(x)] - lo) / span, 0.0, 1.0) * 255));
    }
    return out;
}

// DFTEx: destinations of the real part, the imaginary part and the spectrum. The image's grey levels
// are padded with zeros to powers of two; the parts are stored logarithmically around grey 128 (128 is
// 0), the spectrum as the logarithm of the magnitude with the zero frequency in the middle.
Variant dftEx(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const qint32 dstRe = p.memoryId(ctx.provider, 0, false);
    const qint32 dstIm = p.memoryId(ctx.provider, 1, false);
    const qint32 dstSpectrum = p.memoryId(ctx.provider, 2, false);
    const QImage grey = toGray(ctx.sourceImage());
    const int w = int(std::bit_ceil(unsigned(grey.width()))), h = int(std::bit_ceil(unsigned(grey.height())));
    std::vector<Complex> data(size_t(w) * size_t(h));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            data[size_t(y) * size_t(w) + size_t(x)] = s[x];
    }
    fft2(data, w, h, false);
    double peak = 0;
    for (const Complex &c : data)
        peak = std::max({peak, std::abs(c.real()), std::abs(c.imag())});
    const double logPeak = std::log1p(peak);
    std::vector<double> re(data.size()), im(data.size()), mag(data.size());
    const auto compress = [logPeak](double v) { return std::copysign(std::log1p(std::abs(v)), v) / logPeak; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            re[i] = compress(data[i].real());
            im[i] = compress(data[i].imag());
            const size_t shifted = size_t((y + h / 2) % h) * size_t(w) + size_t((x + w / 2) % w);
            mag[shifted] = std::log1p(std::abs(data[i]));
        }
    ctx.provider.setImage(dstRe, greyOf(w, h, re, -1, 1));
    ctx.provider.setImage(dstIm, greyOf(w, h, im, -1, 1));
    ctx.provider.setImage(dstSpectrum, greyOf(w, h, mag, 0, *std::max_element(mag.begin(), mag.end())));
    return Variant();
}

// IDFT: the real-part image, the imaginary-part image (grey 128 is 0) and the destination. Answers
// the real part of the inverse transform, stretched to the grey levels, at the parts' size.
Variant idft(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const qint32 srcRe = p.memoryId(ctx.provider, 0, false);
    const qint32 srcIm = p.memoryId(ctx.provider, 1, false);
    const qint32 dst = p.memoryId(ctx.provider, 2, true);
    const QImage re = toGray(ctx.provider.memory(srcRe).image), im = toGray(ctx.provider.memory(srcIm).image);
    if (re.isNull() || im.isNull())
        p.fail(QStringLiteral("image memory %1 holds no image").arg(re.isNull() ? srcRe : srcIm));
    if (re.size() != im.size())
        p.fail(QStringLiteral("the real part (%1 x %2) and the imaginary part (%3 x %4) differ in size")
                   .arg(re.width())
                   .arg(re.height())
                   .arg(im.width())
                   .arg(im.height()));
    const int w = int(std::bit_ceil(unsigned(re.width()))), h = int(std::bit_ceil(unsigned(re.height())));
    std::vector<Complex> data(size_t(w) * size_t(h));
    for (int y = 0; y < re.height(); ++y) {
        const uchar *r = re.constScanLine(y);
        const uchar *i = im.constScanLine(y);
        for (int x = 0; x < re.width(); ++x)
            data[size_t(y) * size_t(w) + size_t(x)] = Complex(r[x] - 128.0, i[x] - 128.0);
    }
    fft2(data, w, h, true);
    std::vector<double> out(size_t(re.width()) * size_t(re.height()));
    for (int y = 0; y < re.height(); ++y)
        for (int x = 0; x < re.width(); ++x)
            out[size_t(y) * size_t(re.width()) + size_t(x)] = data[size_t(y) * size_t(w) + size_t(x)].real();
    const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
    return ctx.deliver(dst, greyOf(re.width(), re.height(), out, *lo, *hi));
}

// --- Optical flow ------------------------------------------------------------------------------------------

// The shift (within +-range) that best moves the block of half-size hw x hh around (x, y) of prev onto
// cur, by the least sum of absolute differences; none when the block has no texture to follow. The
// shift is refined to sub-pixel by a parabola through the neighbouring sums.
std::optional<QPointF> matchBlock(const Plane &prev, const Plane &cur, int x, int y, int hw, int hh,
                                  int range) {
    double mean = 0, spread = 0;
    int n = 0;
    for (int yy = y - hh; yy <= y + hh; ++yy)
        for (int xx = x - hw; xx <= x + hw; ++xx) {
            mean += prev.clamped(xx, yy);
            ++n;
        }
    mean /= n;
    for (int yy = y - hh; yy <= y + hh; ++yy)
        for (int xx = x - hw; xx <= x + hw; ++xx)
            spread += std::abs(prev.clamped(xx, yy) - mean);
    if (spread / n < 2)
        return std::nullopt;
    const int side = 2 * range + 1;
    std::vector<double> sad(size_t(side) * size_t(side));
    int best = -1;
    for (int dy = -range; dy <= range; ++dy)
        for (int dx = -range; dx <= range; ++dx) {
            double s = 0;
            for (int yy = y - hh; yy <= y + hh; ++yy)
                for (int xx = x - hw; xx <= x + hw; ++xx)
                    s += std::abs(prev.clamped(xx, yy) - cur.clamped(xx + dx, yy + dy));
            const int i = (dy + range) * side + (dx + range);
            sad[size_t(i)] = s;
            // Ties go to the smaller shift, so a still image answers no motion.
            if (best < 0 || s < sad[size_t(best)] ||
                (s == sad[size_t(best)] &&
                 std::abs(dx) + std::abs(dy) < std::abs(best % side - range) + std::abs(best / side - range)))
                best = i;
        }
    const int bx = best % side - range, by = best / side - range;
    const auto vertex = [](double a, double b, double c) {
        const double d = a - 2 * b + c;
        return d > 0 ? 0.5 * (a - c) / d : 0.0;
    };
    const auto at = [&](int dx, int dy) { return sad[size_t((dy + range) * side + (dx + range))]; };
    const double fx = (bx > -range && bx < range) ? vertex(at(bx - 1, by), at(bx, by), at(bx + 1, by)) : 0.0;
    const double fy = (by > -range && by < range) ? vertex(at(bx, by - 1), at(bx, by), at(bx, by + 1)) : 0.0;
    return QPointF(bx + fx, by + fy);
}

// OpticalFlowEx: the previous image, block half-width, half-height. On a grid of 32 pixels, each
// textured block of the previous image is followed into the image (shifts up to twice the block size,
// at most 16); each answers Long(x, y, x + dx, y + dy).
Variant opticalFlowEx(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const QImage current = toGray(ctx.sourceImage());
    const Plane prev = planeOf(previousImage(ctx, p, 0, current.size()));
    const int hw = p.i4In(1, 1, 50, QStringLiteral("the window width"));
    const int hh = p.i4In(2, 1, 50, QStringLiteral("the window height"));
    const Plane cur = planeOf(current);
    const int range = std::min(16, 2 * std::max(hw, hh));
    QList<Variant> vectors;
    for (int y = 16; y < cur.height; y += 32)
        for (int x = 16; x < cur.width; x += 32) {
            const std::optional<QPointF> shift = matchBlock(prev, cur, x, y, hw, hh, range);
            if (!shift)
                continue;
            vectors.append(
                longArray({x, y, x + qint32(std::lround(shift->x())), y + qint32(std::lround(shift->y()))}));
        }
    return variantArray(vectors);
}

// OpticalFlowPyrEx: Array(previous image, points, window width, window height, pyramid levels). Each
// point is followed from the previous image into the image; the levels widen the search (window x
// (levels + 1), at most 40 pixels). A point without texture around it stays where it was.
Variant opticalFlowPyrEx(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const QImage current = toGray(ctx.sourceImage());
    const Plane prev = planeOf(previousImage(ctx, p, 0, current.size()));
    const ParamReader points = nested(p, ctx.command, 1, 1, std::numeric_limits<int>::max());
    const int winW = p.i4In(2, 1, 100, QStringLiteral("the window width"));
    const int winH = p.i4In(3, 1, 100, QStringLiteral("the window height"));
    const int levels = p.i4In(4, 0, 8, QStringLiteral("the pyramid levels"));
    const Plane cur = planeOf(current);
    const int range = std::min(40, std::max(winW, winH) * (levels + 1));
    const QString pointCommand = QStringLiteral("%1 (element 1)").arg(ctx.command);
    QList<QPointF> tracked;
    for (int i = 0; i < points.count(); ++i) {
        const QPointF pt = readPoint(points, pointCommand, i);
        const int hw = std::max(1, winW / 2), hh = std::max(1, winH / 2);
        // The block reads clamp to the image: beyond its reach, every place reads the edge alike.
        const int x = roundedWithin(pt.x(), -hw - range - 1, cur.width + hw + range);
        const int y = roundedWithin(pt.y(), -hh - range - 1, cur.height + hh + range);
        const std::optional<QPointF> shift = matchBlock(prev, cur, x, y, hw, hh, range);
        tracked.append(shift ? pt + *shift : pt);
    }
    return pointList(tracked);
}

// --- Geometry ----------------------------------------------------------------------------------------------

// BoxPoints: centre x, centre y, width, height, angle in degrees. Answers the box's four corners,
// each Single(x, y): bottom-left, top-left, top-right, bottom-right before the turn.
Variant boxPoints(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const double cx = p.r8(0), cy = p.r8(1);
    const double w = p.nonNegative(2, QStringLiteral("the width"));
    const double h = p.nonNegative(3, QStringLiteral("the height"));
    const double angle = p.r8(4) * kPi / 180;
    const double b = std::cos(angle) * 0.5, a = std::sin(angle) * 0.5;
    const QPointF p0(cx - a * h - b * w, cy + b * h - a * w);
    const QPointF p1(cx + a * h - b * w, cy - b * h - a * w);
    const QPointF p2(2 * cx - p0.x(), 2 * cy - p0.y());
    const QPointF p3(2 * cx - p1.x(), 2 * cy - p1.y());
    return pointList({p0, p1, p2, p3});
}

// FindHomography: the point pairs themselves, each Array(point before, point after). Answers the
// nine elements of the homography row by row, the last 1.
Variant findHomography(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, std::numeric_limits<int>::max());
    if (p.count() < 4)
        p.fail(QStringLiteral("needs at least 4 point pairs, %1 given").arg(p.count()));
    QList<QPointF> from, to;
    for (int i = 0; i < p.count(); ++i) {
        const ParamReader pair = nested(p, ctx.command, i, 2, 2);
        const QString pairCommand = QStringLiteral("%1 (element %2)").arg(ctx.command).arg(i);
        from.append(readPoint(pair, pairCommand, 0));
        to.append(readPoint(pair, pairCommand, 1));
    }
    const std::optional<Mat3> hm = homography(from, to);
    if (!hm)
        p.fail(QStringLiteral("the points are degenerate (three or more on one line)"));
    return realArray(QList<double>(hm->begin(), hm->end()));
}

// CalcRatationMatrix: Array(mode, Array(four points)). The points are the corners, in order, of a
// square seen by camera 0: image pixels in mode 0, already normalised image coordinates in mode 1.
// Answers the square's rotation against the camera as three rows of three.
Variant calcRotationMatrix(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 mode = p.i4In(0, 0, 1, QStringLiteral("the mode"));
    const ParamReader corners = nested(p, ctx.command, 1, 4, 4);
    const QString cornerCommand = QStringLiteral("%1 (element 1)").arg(ctx.command);
    const CameraCalibration &c = storeOf(ctx.provider).cameras[0];
    QList<QPointF> seenAt;
    for (int i = 0; i < 4; ++i) {
        const QPointF pt = readPoint(corners, cornerCommand, i);
        seenAt.append(mode == 0 ? undistorted(c, normalisedOf(c, pt)) : pt);
    }
    const std::optional<Mat3> hm =
        homography({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)}, seenAt);
    if (!hm)
        p.fail(QStringLiteral("the four points span no quadrilateral"));
    // H = [r1 r2 t] up to scale: the first two columns give the square's axes.
    Vec3 r1 = {(*hm)[0], (*hm)[3], (*hm)[6]}, r2 = {(*hm)[1], (*hm)[4], (*hm)[7]};
    const auto norm = [](const Vec3 &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    const double n1 = norm(r1);
    for (double &v : r1)
        v /= n1;
    const double d = r1[0] * r2[0] + r1[1] * r2[1] + r1[2] * r2[2];
    for (size_t k = 0; k < 3; ++k)
        r2[k] -= d * r1[k];
    const double n2 = norm(r2);
    if (!(n1 > 0 && n2 > 1e-12))
        p.fail(QStringLiteral("the four points span no quadrilateral"));
    for (double &v : r2)
        v /= n2;
    const Vec3 r3 = {r1[1] * r2[2] - r1[2] * r2[1], r1[2] * r2[0] - r1[0] * r2[2],
                     r1[0] * r2[1] - r1[1] * r2[0]};
    return variantArray({realArray({r1[0], r2[0], r3[0]}), realArray({r1[1], r2[1], r3[1]}),
                         realArray({r1[2], r2[2], r3[2]})});
}

// --- Reading codes and text --------------------------------------------------------------------------------

// QRDecode: the code type alone (0..6). The simulated provider finds no code: it answers Array("",
// the 23 values of the code information), of which only the contrast and the mean grey level are
// measured; the status is -1 (no code).
Variant qrDecode(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    p.i4In(0, 0, 6, QStringLiteral("the code type"));
    const QImage grey = toGray(ctx.sourceImage());
    int lo = 255, hi = 0;
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            lo = std::min(lo, int(s[x]));
            hi = std::max(hi, int(s[x]));
            sum += s[x];
        }
    }
    QList<double> info(23, 0.0);
    info[19] = hi - lo;
    info[20] = sum / (double(grey.width()) * grey.height());
    info[22] = -1;
    return variantArray({Variant(QString()), realArray(info)});
}

// OCRead: no parameter. The simulated provider reads no characters and answers the empty text.
Variant ocRead(CommandContext &ctx, const Variant &param) {
    ParamReader(ctx.command, param, 0, 0);
    ctx.sourceImage();
    return Variant(QString());
}

} // namespace

QList<CommandRow> CalMiscVideoAnswerRows() {
    // The reads of stored calibration data and descriptions are queries: they leave the last result.
    return {
        {1100, QStringLiteral("CalibrateCamera"), calibrateCamera, true},
        {1101, QStringLiteral("ModifyCamCalExtDat"), modifyCamCalExtDat, true},
        {1102, QStringLiteral("SetCamCalDat"), setCamCalDat, true},
        {1103, QStringLiteral("GetCamCalDat"), getCamCalDat, false},
        {1104, QStringLiteral("SetCamCalExtDat"), setCamCalExtDat, true},
        {1105, QStringLiteral("GetCamCalExtDat"), getCamCalExtDat, false},
        {1106, QStringLiteral("GetPosFromCam"), getPosFromCam, true},
        {1107, QStringLiteral("GetCamPos"), getCamPos, true},
        {1108, QStringLiteral("Undistort2"), undistort2, true},
        {1111, QStringLiteral("DrawXYAxes"), drawXYAxes, true},
        {1112, QStringLiteral("CalibrateRobot"), calibrateRobot, true},
        {1113, QStringLiteral("SetRobCalDat"), setRobCalDat, true},
        {1114, QStringLiteral("GetRobCalDat"), getRobCalDat, false},
        {1115, QStringLiteral("GetPosFromRob"), getPosFromRob, true},
        {1116, QStringLiteral("GetRobPos"), getRobPos, true},
        {1117, QStringLiteral("GetRobPosFromCam"), getRobPosFromCam, true},
        {1118, QStringLiteral("GetCamPosFromRob"), getCamPosFromRob, true},
        {1119, QStringLiteral("SetCamDescription"), setCamDescription, true},
        {1120, QStringLiteral("GetCamDescription"), getCamDescription, false},
        {1121, QStringLiteral("SetRobDescription"), setRobDescription, true},
        {1122, QStringLiteral("GetRobDescription"), getRobDescription, false},
        {0, QStringLiteral("CalibrateCamRob"), calibrateCamRob, true},
        {1200, QStringLiteral("GoodFeaturesToTrackEx"), goodFeaturesToTrack, true},
        {1201, QStringLiteral("FindCornerSubPixEx"), findCornerSubPix, true},
        {1202, QStringLiteral("MomentsEx"), momentsEx, true},
        {1203, QStringLiteral("MeasureInfo"), measureInfo, true},
        {1204, QStringLiteral("HoughLines"), houghLines, true},
        {1205, QStringLiteral("HoughCircles"), houghCircles, true},
        {1206, QStringLiteral("DFTEx"), dftEx, true},
        {1207, QStringLiteral("IDFT"), idft, true},
        {1208, QStringLiteral("OpticalFlowEx"), opticalFlowEx, true},
        {1209, QStringLiteral("BoxPoints"), boxPoints, true},
        {1210, QStringLiteral("QRDecode"), qrDecode, true},
        {1211, QStringLiteral("OCRead"), ocRead, true},
        {1212, QStringLiteral("FindHomography"), findHomography, true},
        {1213, QStringLiteral("OpticalFlowPyrEx"), opticalFlowPyrEx, true},
        {0, QStringLiteral("CalcRatationMatrix"), calcRotationMatrix, true},
    };
}

} // namespace ozarsim
