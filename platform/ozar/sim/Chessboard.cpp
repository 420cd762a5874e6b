// FindChessboardCorners and the camera test pattern it must find.
//
// The detector works on pixels: a ring-sample X-junction response (strong where two dark and two
// light quadrants meet crosswise, near zero on edges and plain corners), local maxima of it as
// candidates, a lattice grown from a seed candidate by predicting each neighbour from the steps
// already found (so mild perspective is followed), and a gradient-based sub-pixel refinement. A board
// counts as found only when the lattice holds exactly w x h corners. Coordinates put pixel centres on
// whole numbers.

#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace ozarsim {

namespace {

// A float copy of a grey image, lightly smoothed so single-pixel noise does not make junctions.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> v;
    float at(int x, int y) const { return v[size_t(y) * size_t(width) + size_t(x)]; }
};

Plane smoothed(const QImage &grey) {
    const int w = grey.width(), h = grey.height();
    Plane tmp{w, h, std::vector<float>(size_t(w) * size_t(h))};
    for (int y = 0; y < h; ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < w; ++x)
            tmp.v[size_t(y) * w + x] =
                0.25f * (s[std::max(x - 1, 0)] + 2.0f * s[x] + s[std::min(x + 1, w - 1)]);
    }
    Plane out{w, h, std::vector<float>(tmp.v.size())};
    for (int y = 0; y < h; ++y) {
        const int up = std::max(y - 1, 0), down = std::min(y + 1, h - 1);
        for (int x = 0; x < w; ++x)
            out.v[size_t(y) * w + x] = 0.25f * (tmp.at(x, up) + 2.0f * tmp.at(x, y) + tmp.at(x, down));
    }
    return out;
}

// The X-junction response over a ring of 16 samples at the given radius.
Plane junctionResponse(const Plane &img, int radius) {
    QPoint ring[16];
    for (int n = 0; n < 16; ++n) {
        const double a = n * std::numbers::pi / 8;
        ring[n] = QPoint(int(std::lround(radius * std::cos(a))), int(std::lround(radius * std::sin(a))));
    }
    Plane out{img.width, img.height, std::vector<float>(img.v.size(), 0.0f)};
    const int margin = radius + 1;
    for (int y = margin; y < img.height - margin; ++y) {
        for (int x = margin; x < img.width - margin; ++x) {
            float s[16];
            float ringSum = 0;
            for (int n = 0; n < 16; ++n) {
                s[n] = img.at(x + ring[n].x(), y + ring[n].y());
                ringSum += s[n];
            }
            float sum = 0, diff = 0;
            for (int n = 0; n < 4; ++n)
                sum += std::abs((s[n] + s[n + 8]) - (s[n + 4] + s[n + 12]));
            for (int n = 0; n < 8; ++n)
                diff += std::abs(s[n] - s[n + 8]);
            float local = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx)
                    local += img.at(x + dx, y + dy);
            }
            const float mean = std::abs(ringSum / 16 - local / 9);
            out.v[size_t(y) * img.width + x] = sum - diff - 16 * mean;
        }
    }
    return out;
}

struct Candidate {
    QPointF p;
    float score;
};

// Local maxima of the response above a floor; strongest first.
QList<Candidate> peaks(const Plane &r, int radius) {
    // An ideal junction of contrast c answers about 8c; junctions fainter than a contrast of about 12
    // grey levels, or much fainter than the strongest, are noise.
    constexpr float kFloor = 100;
    constexpr qsizetype kMaxCandidates = 4000;
    const float strongest = r.v.empty() ? 0.0f : *std::max_element(r.v.begin(), r.v.end());
    const float floor = std::max(kFloor, 0.2f * strongest);
    QList<Candidate> found;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const float v = r.at(x, y);
            if (v <= floor)
                continue;
            bool best = true;
            // Ties go to the first pixel in reading order, so a flat top yields one candidate.
            for (int dy = -radius; dy <= radius && best; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= r.width || ny >= r.height)
                        continue;
                    const float o = r.at(nx, ny);
                    const bool before = dy < 0 || (dy == 0 && dx < 0);
                    if (o > v || (before && o == v)) {
                        best = false;
                        break;
                    }
                }
            }
            if (best)
                found.append({QPointF(x, y), v});
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    if (found.size() > kMaxCandidates)
        found.resize(kMaxCandidates);
    return found;
}

double length(const QPointF &v) {
    return std::hypot(v.x(), v.y());
}

// Candidates in square buckets, for nearest-point look-ups.
class PointIndex {
public:
    PointIndex(const QList<Candidate> &points, int width, int height) : m_points(points) {
        m_cols = width / kBucket + 1;
        m_rows = height / kBucket + 1;
        m_buckets.resize(size_t(m_cols) * size_t(m_rows));
        for (qsizetype i = 0; i < points.size(); ++i)
            m_buckets[bucketOf(points[i].p)].push_back(int(i));
    }
    // The nearest point within maxDistance of p that is not used, or -1.
    int nearest(const QPointF &p, double maxDistance, const std::vector<bool> &used) const {
        const int reach = int(std::ceil(maxDistance / kBucket));
        const int bx = std::clamp(int(p.x()) / kBucket, 0, m_cols - 1);
        const int by = std::clamp(int(p.y()) / kBucket, 0, m_rows - 1);
        int best = -1;
        double bestDistance = maxDistance;
        for (int y = std::max(by - reach, 0); y <= std::min(by + reach, m_rows - 1); ++y) {
            for (int x = std::max(bx - reach, 0); x <= std::min(bx + reach, m_cols - 1); ++x) {
                for (int i : m_buckets[size_t(y) * m_cols + x]) {
                    const double d = length(m_points[i].p - p);
                    if (!used[size_t(i)] && d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
            }
        }
        return best;
    }

private:
    static constexpr int kBucket = 16;
    size_t bucketOf(const QPointF &p) const {
        return size_t(std::clamp(int(p.y()) / kBucket, 0, m_rows - 1)) * m_cols +
               size_t(std::clamp(int(p.x()) / kBucket, 0, m_cols - 1));
    }
    const QList<Candidate> &m_points;
    int m_cols = 0;
    int m_rows = 0;
    std::vector<std::vector<int>> m_buckets;
};

qint64 cellKey(int i, int j) {
    return (qint64(i) << 32) | quint32(j);
}

// A lattice grown from a seed: cell (i, j) -> candidate index.
struct Lattice {
    QHash<qint64, int> cells;
    bool has(int i, int j) const { return cells.contains(cellKey(i, j)); }
    int at(int i, int j) const { return cells.value(cellKey(i, j), -1); }
};

std::optional<Lattice> grow(const QList<Candidate> &pts, const PointIndex &index, int seed, QPointF u,
                            QPointF v, int limit) {
    Lattice lattice;
    std::vector<bool> used(size_t(pts.size()), false);
    QList<QPoint> queue{QPoint(0, 0)};
    lattice.cells.insert(cellKey(0, 0), seed);
    used[size_t(seed)] = true;
    auto pos = [&](int i, int j) { return pts[lattice.at(i, j)].p; };
    static const QPoint dirs[] = {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)};
    for (qsizetype q = 0; q < queue.size(); ++q) {
        const int i = queue[q].x(), j = queue[q].y();
        const QPointF p = pos(i, j);
        for (const QPoint &d : dirs) {
            const int ni = i + d.x(), nj = j + d.y();
            if (lattice.has(ni, nj))
                continue;
            // The step to the neighbour: from the cell behind, else from a parallel step beside, else
            // the seed's.
            QPointF step = d.x() * u + d.y() * v;
            if (lattice.has(i - d.x(), j - d.y())) {
                step = p - pos(i - d.x(), j - d.y());
            } else {
                for (int side : {1, -1}) {
                    const int ai = i + side * d.y(), aj = j + side * d.x();
                    if (lattice.has(ai, aj) && lattice.has(ai + d.x(), aj + d.y())) {
                        step = pos(ai + d.x(), aj + d.y()) - pos(ai, aj);
                        break;
                    }
                }
            }
            const int found = index.nearest(p + step, 0.3 * length(step), used);
            if (found < 0)
                continue;
            used[size_t(found)] = true;
            lattice.cells.insert(cellKey(ni, nj), found);
            if (lattice.cells.size() > limit)
                return std::nullopt; // more junctions than the board has
            queue.append(QPoint(ni, nj));
        }
    }
    return lattice;
}

// The lattice as a w x h board, rows top to bottom and each row left to right, or none when it is
// not exactly such a board.
std::optional<QList<QPointF>> asBoard(const QList<Candidate> &pts, const Lattice &lattice, int w, int h) {
    int imin = 0, imax = 0, jmin = 0, jmax = 0;
    for (auto it = lattice.cells.constBegin(); it != lattice.cells.constEnd(); ++it) {
        const int i = int(it.key() >> 32), j = int(qint32(quint32(it.key() & 0xffffffff)));
        imin = std::min(imin, i);
        imax = std::max(imax, i);
        jmin = std::min(jmin, j);
        jmax = std::max(jmax, j);
    }
    const int ni = imax - imin + 1, nj = jmax - jmin + 1;
    if (qsizetype(ni) * nj != lattice.cells.size())
        return std::nullopt;
    const QPointF alongI = pts[lattice.at(imax, jmin)].p - pts[lattice.at(imin, jmin)].p;
    const QPointF alongJ = pts[lattice.at(imin, jmax)].p - pts[lattice.at(imin, jmin)].p;
    bool rowsAlongI;
    if (ni == w && nj == h && (w != h || std::abs(alongI.x()) >= std::abs(alongJ.x())))
        rowsAlongI = true;
    else if (ni == h && nj == w)
        rowsAlongI = false;
    else
        return std::nullopt;
    const QPointF rowDir = rowsAlongI ? alongI : alongJ;
    const QPointF colDir = rowsAlongI ? alongJ : alongI;
    const bool flipRow = rowDir.x() < 0 || (rowDir.x() == 0 && rowDir.y() < 0);
    const bool flipCol = colDir.y() < 0 || (colDir.y() == 0 && colDir.x() < 0);
    QList<QPointF> board;
    board.reserve(qsizetype(w) * h);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const int a = flipRow ? (rowsAlongI ? imax : jmax) - c : (rowsAlongI ? imin : jmin) + c;
            const int b = flipCol ? (rowsAlongI ? jmax : imax) - r : (rowsAlongI ? jmin : imin) + r;
            board.append(pts[rowsAlongI ? lattice.at(a, b) : lattice.at(b, a)].p);
        }
    }
    return board;
}

// Moves a corner to where the image gradients around it point away from: each gradient is
// perpendicular to the line from the corner to its pixel, solved by least squares.
QPointF refined(const Plane &img, const QPointF &start, int half) {
    QPointF q = start;
    for (int iteration = 0; iteration < 20; ++iteration) {
        double a = 0, b = 0, c = 0, bx = 0, by = 0;
        const int cx = int(std::lround(q.x())), cy = int(std::lround(q.y()));
        for (int y = cy - half; y <= cy + half; ++y) {
            for (int x = cx - half; x <= cx + half; ++x) {
                if (x < 1 || y < 1 || x >= img.width - 1 || y >= img.height - 1)
                    continue;
                const double gx = 0.5 * (img.at(x + 1, y) - img.at(x - 1, y));
                const double gy = 0.5 * (img.at(x, y + 1) - img.at(x, y - 1));
                // Weighted around the current estimate, so the window is symmetric about it.
                const double dx = x - q.x(), dy = y - q.y();
                const double weight = std::exp(-(dx * dx + dy * dy) / double(half * half));
                const double gxx = weight * gx * gx, gxy = weight * gx * gy, gyy = weight * gy * gy;
                a += gxx;
                b += gxy;
                c += gyy;
                bx += gxx * x + gxy * y;
                by += gxy * x + gyy * y;
            }
        }
        const double det = a * c - b * b;
        if (std::abs(det) < 1e-9)
            break;
        const QPointF next((c * bx - b * by) / det, (a * by - b * bx) / det);
        const double moved = length(next - q);
        q = next;
        if (length(q - start) > half)
            return start;
        if (moved < 0.005)
            break;
    }
    return q;
}

std::optional<QList<QPointF>> detectBoard(const Plane &img, int w, int h, int radius) {
    const QList<Candidate> pts = peaks(junctionResponse(img, radius), radius);
    if (pts.size() < qsizetype(w) * h)
        return std::nullopt;
    const PointIndex index(pts, img.width, img.height);
    const qsizetype tries = std::min<qsizetype>(pts.size(), 40);
    for (qsizetype seed = 0; seed < tries; ++seed) {
        const QPointF s = pts[seed].p;
        // The seed's two lattice steps: its nearest neighbour, and the nearest one roughly across.
        QList<QPointF> near;
        for (const Candidate &c : pts) {
            if (c.p != s)
                near.append(c.p - s);
        }
        std::partial_sort(near.begin(), near.begin() + std::min<qsizetype>(6, near.size()), near.end(),
                          [](const QPointF &a, const QPointF &b) { return length(a) < length(b); });
        near.resize(std::min<qsizetype>(6, near.size()));
        if (near.size() < 2)
            continue;
        const QPointF u = near[0];
        std::optional<QPointF> v;
        for (qsizetype k = 1; k < near.size() && !v; ++k) {
            const double ratio = length(near[k]) / length(u);
            const double sine =
                std::abs(u.x() * near[k].y() - u.y() * near[k].x()) / (length(u) * length(near[k]));
            if (ratio > 0.6 && ratio < 1.6 && sine > 0.8)
                v = near[k];
        }
        if (!v)
            continue;
        const std::optional<Lattice> lattice = grow(pts, index, int(seed), u, *v, w * h);
        if (!lattice || lattice->cells.size() != qsizetype(w) * h)
            continue;
        std::optional<QList<QPointF>> board = asBoard(pts, *lattice, w, h);
        if (!board)
            continue;
        const double spacing = std::min(length(u), length(*v));
        const int half = std::clamp(int(spacing * 0.3), 2, 6);
        for (QPointF &p : *board)
            p = refined(img, p, half);
        return board;
    }
    return std::nullopt;
}

// The inner corners of a w x h board in a grey image, or none.
std::optional<QList<QPointF>> findChessboard(const QImage &grey, int w, int h) {
    const Plane img = smoothed(grey);
    // A ring of radius 5 suits squares from about 10 pixels up; smaller squares need the smaller ring.
    for (int radius : {5, 3}) {
        if (auto board = detectBoard(img, w, h, radius))
            return board;
    }
    return std::nullopt;
}

// FindChessboardCorners: Array(w, h, flag). The flag is read as a number but changes nothing: the
// detector always normalises and filters.
Variant findChessboardCorners(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const qint32 w = p.i4In(0, 2, 100, QStringLiteral("the board width"));
    const qint32 h = p.i4In(1, 2, 100, QStringLiteral("the board height"));
    p.i4(2);
    const std::optional<QList<QPointF>> board = findChessboard(toGray(ctx.sourceImage()), w, h);
    QList<Variant> corners;
    if (board) {
        for (const QPointF &c : *board)
            corners.append(
                Variant(VariantArray::fromList(VT_R4, {Variant(float(c.x())), Variant(float(c.y()))})));
    }
    return Variant(VariantArray::fromList(
        VT_VARIANT, {Variant(qint32(board ? 1 : 0)), Variant(VariantArray::fromList(VT_VARIANT, corners))}));
}

} // namespace

QList<CommandRow> ChessboardCommandRows() {
    return {{1109, QStringLiteral("FindChessboardCorners"), findChessboardCorners, true}};
}

// The board: 15 x 12 squares of 24 pixels (14 x 11 inner corners) with its top-left square at
// (56, 96), on a white margin; the shapes to its right move and change size with the camera.
QImage makeTestPattern(qint32 cameraId, bool colour) {
    constexpr int kSquare = 24, kX = 56, kY = 96;
    QImage canvas(640, 480, QImage::Format_RGB32);
    canvas.fill(QColor(176, 196, 222));
    {
        QPainter g(&canvas);
        g.fillRect(QRect(kX - kSquare, kY - kSquare, 17 * kSquare, 14 * kSquare), Qt::white);
        for (int row = 0; row < 12; ++row) {
            for (int col = 0; col < 15; ++col) {
                if ((row + col) % 2 == 0)
                    g.fillRect(QRect(kX + col * kSquare, kY + row * kSquare, kSquare, kSquare), Qt::black);
            }
        }
        // Each shape varies with k modulo a divisor of 4200; reduced first, the products stay small for
        // any camera ID.
        const int k = int(qAbs(qint64(cameraId)) % 4200);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(220, 40 + (k * 37) % 120, 40));
        const int radius = 26 + (k * 5) % 14;
        g.drawEllipse(QPointF(545 + (k * 7) % 30 - 15, 95 + (k * 11) % 30), radius, radius);
        g.setBrush(QColor(40, 170, 60 + (k * 53) % 150));
        g.drawRect(QRect(470 + (k * 13) % 30, 190 + (k * 3) % 20, 110 - (k * 7) % 40, 60 + (k * 17) % 30));
        g.setBrush(QColor(50 + (k * 29) % 120, 60, 200));
        g.drawPolygon(QPolygon({QPoint(540 + (k * 19) % 40 - 20, 310), QPoint(472, 440 - (k * 5) % 30),
                                QPoint(615, 440 - (k * 9) % 30)}));
    }
    const QImage rgb = canvas.convertToFormat(QImage::Format_RGB888);
    return colour ? rgb : toGray(rgb);
}

} // namespace ozarsim
