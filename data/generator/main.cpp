// corvane_sampledata: draws the sample exercise pictures and tile icons.
//
// Usage: corvane_sampledata <sample_library.json> <icon-dir> <picture-dir>
//
// Every exercise row names up to three pictures (Picture0..Picture2) and one
// icon.  Each picture is a 320x240 JPEG with a stick figure whose pose depends
// on the exercise and the step shown; the icon is a 61x46 reduction of the
// picture selected by IconSrc.  Output is fully deterministic: the same input
// always yields the same files.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;
constexpr int kIconWidth = 61;
constexpr int kIconHeight = 46;
constexpr int kJpegQuality = 90;
// Bounds three things at once: the keys Picture0 to Picture2, the rendered images held per row and
// the valid values of IconSrc.
constexpr int kPictureCount = 3;

// Only reports; the caller still has to return its own failure value.
void fail(const QString &message)
{
    std::fprintf(stderr, "corvane_sampledata: %s\n", qPrintable(message));
}

// Small integer hash (splitmix-style finaliser); keeps poses stable across runs
// and platforms without depending on any library random generator.
std::uint32_t mix(std::uint32_t a, std::uint32_t b)
{
    // The two inputs fill separate halves, so (1, 2) and (2, 1) start from different values. The
    // arithmetic is unsigned, so overflow wraps in a defined way.
    std::uint64_t z = (std::uint64_t{a} << 32) ^ b;
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z);
}

// Deterministic value in [-range, range] degrees.
double jitter(int id, std::uint32_t salt, int range)
{
    const auto span = static_cast<std::uint32_t>(2 * range + 1);
    return static_cast<double>(mix(static_cast<std::uint32_t>(id), salt) % span) - range;
}

// Angles in degrees.  Limb angles are measured from "hanging straight down",
// positive values swing the limb towards the right of the picture.
struct Pose {
    double torso = 0;     // lean of the trunk from upright
    double head = 0;      // extra tilt of the head relative to the trunk
    double leftShoulder = -14;
    // The forearm's own direction, not a bend added to the upper arm: equal shoulder and elbow
    // values make a straight arm.
    double leftElbow = -8;
    double rightShoulder = 14;
    double rightElbow = 8;
    double leftHip = -7;
    // A bend relative to the thigh, unlike the elbows. A hip of 30 with a knee of 20 puts the shin
    // at 10.
    double leftKnee = 0;
    double rightHip = 7;
    double rightKnee = 0;
    // A turn of the foot away from its right angle to the shin.
    double leftAnkle = 0;
    double rightAnkle = 0;
};

enum class Region { Shoulder, Elbow, Wrist, Hand, Neck, Back, Hip, Knee, Ankle, Other };

// Only the first joint of the list counts: "Knee, Hip" is Knee. An empty list gives an empty name
// and, like any unknown joint, ends up as Other.
Region primaryRegion(const QString &jointList)
{
    const QString first = jointList.split(QLatin1Char(','), Qt::SkipEmptyParts)
                              .value(0)
                              .trimmed()
                              .toLower();
    if (first == QLatin1String("shoulder")) return Region::Shoulder;
    if (first == QLatin1String("elbow")) return Region::Elbow;
    if (first == QLatin1String("wrist")) return Region::Wrist;
    if (first == QLatin1String("hand")) return Region::Hand;
    if (first == QLatin1String("neck")) return Region::Neck;
    if (first == QLatin1String("back")) return Region::Back;
    if (first == QLatin1String("hip")) return Region::Hip;
    if (first == QLatin1String("knee")) return Region::Knee;
    if (first == QLatin1String("ankle")) return Region::Ankle;
    return Region::Other;
}

// Starts from the resting pose, shifts it a little, then moves the exercised region further with
// each step. Steps count from 0, and changing any number here changes the generated pictures.
Pose poseFor(int id, const QString &joints, int step)
{
    Pose p;
    // A little per-exercise, per-step variety for every limb.
    const auto salt = [step](std::uint32_t limb) {
        // Steps 0 to 2 give each limb its own salts, from 16 for limb 1 to 114 for limb 7. None of
        // them equals the 99 and 7 used below, so those draws stay independent of the limbs.
        return limb * 16u + static_cast<std::uint32_t>(step);
    };
    p.torso += jitter(id, salt(1), 4);
    p.leftShoulder += jitter(id, salt(2), 10);
    p.leftElbow += jitter(id, salt(3), 10);
    p.rightShoulder += jitter(id, salt(4), 8);
    p.rightElbow += jitter(id, salt(5), 8);
    p.leftHip += jitter(id, salt(6), 5);
    p.rightHip += jitter(id, salt(7), 5);

    // The region being exercised moves step by step through its range.
    const double amount = 22.0 + static_cast<double>(mix(static_cast<std::uint32_t>(id), 99u) % 20u);
    // Neither this direction nor the amount, which is 22 to 41 degrees, depends on the step. All
    // pictures of an exercise therefore show one movement that grows evenly.
    const double sign = (mix(static_cast<std::uint32_t>(id), 7u) & 1u) ? 1.0 : -1.0;
    const double s = step;
    switch (primaryRegion(joints)) {
    case Region::Shoulder:
        p.rightShoulder += s * amount * 1.8;
        // Keeps the arm straight and so discards the elbow's random shift. With an amount of 30,
        // step 2 has swung the whole arm by 108 degrees.
        p.rightElbow = p.rightShoulder;
        break;
    case Region::Elbow:
    case Region::Wrist:
    case Region::Hand:
        // Fixed, so that only the forearm moves between steps. With an amount of 30 it goes from
        // 25 at step 0 to 115 at step 2.
        p.rightShoulder = 25;
        p.rightElbow = 25 + s * amount * 1.5;
        break;
    case Region::Neck:
        p.head = sign * s * amount * 0.7;
        break;
    case Region::Back:
        // Arms and head turn along, since drawFigure() measures them from the trunk.
        p.torso += sign * s * amount * 0.8;
        break;
    case Region::Hip:
        p.rightHip += s * amount * 1.3;
        p.rightKnee = s * amount * 0.4;
        break;
    case Region::Knee:
        p.rightHip += s * amount * 0.6;
        // The knee bends more than the thigh lifts, so the shin swings backwards. An amount of 30
        // at step 1 lifts the thigh by 18 and bends the knee by 42, moving the shin by -24.
        p.rightKnee = s * amount * 1.4;
        break;
    case Region::Ankle:
        // Counts from the middle step, so the foot goes from one side through neutral to the
        // other: -amount, 0, +amount, or the reverse.
        p.rightAnkle = sign * (s - 1.0) * amount;
        p.leftAnkle = p.rightAnkle * 0.5;
        break;
    case Region::Other:
        p.rightShoulder += s * amount;
        break;
    }
    return p;
}

// The y axis grows downwards in the picture, so 0 points down, 90 to the right and 180 up.
QPointF along(const QPointF &from, double degreesFromDown, double length)
{
    const double r = degreesFromDown * std::numbers::pi / 180.0;
    return from + QPointF(std::sin(r) * length, std::cos(r) * length);
}

// Works outwards from the hip, each joint being placed from the one before it, so a change of
// angle carries everything beyond it along.
void drawFigure(QPainter &painter, const Pose &p)
{
    // Straight legs reach 86 pixels below this point, to y 214, just above the ground line at 222.
    const QPointF hip(kPictureWidth / 2.0, 128.0);
    constexpr double torsoLen = 58, neckLen = 8, headRadius = 13;
    constexpr double upperArm = 36, foreArm = 32, thigh = 44, shin = 42, foot = 13;

    // Trunk points upwards: "down" angle of 180 means straight up.
    const QPointF shoulder = along(hip, 180.0 - p.torso, torsoLen);
    // Lean is subtracted because the trunk points up: a lean of 10 gives 170, which still points
    // to the right. The head's tilt comes on top of the trunk's.
    const QPointF neckTop = along(shoulder, 180.0 - p.torso - p.head, neckLen);
    // One radius beyond the neck, so the circle touches its end.
    const QPointF headCentre = along(neckTop, 180.0 - p.torso - p.head, headRadius);

    QPen limbPen(QColor(20, 20, 20), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(limbPen);
    painter.setBrush(Qt::NoBrush);

    // Ground line.
    painter.save();
    // Saved and restored around the line, so the limbs get their dark, thick pen back.
    painter.setPen(QPen(QColor(150, 150, 150), 2.0));
    painter.drawLine(QPointF(40, 222), QPointF(kPictureWidth - 40, 222));
    painter.restore();

    painter.drawLine(hip, shoulder);
    painter.drawLine(shoulder, neckTop);
    painter.drawEllipse(headCentre, headRadius, headRadius);

    // Subtracting the trunk's lean makes the arms turn with it. The hand's position is returned so
    // that its dot can be drawn after all the limbs.
    const auto arm = [&](double sh, double el) {
        const QPointF elbow = along(shoulder, sh - p.torso, upperArm);
        const QPointF hand = along(elbow, el - p.torso, foreArm);
        painter.drawLine(shoulder, elbow);
        painter.drawLine(elbow, hand);
        return hand;
    };
    // Legs hang from the hip and ignore the trunk's lean. The added 90 degrees point the foot to
    // the right of a hanging shin: a hip of 7 with a straight knee gives 97, slightly upwards.
    const auto leg = [&](double hp, double kn, double an) {
        const QPointF knee = along(hip, hp, thigh);
        const QPointF ankle = along(knee, hp - kn, shin);
        const QPointF toe = along(ankle, hp - kn + 90.0 + an, foot);
        painter.drawLine(hip, knee);
        painter.drawLine(knee, ankle);
        painter.drawLine(ankle, toe);
    };

    leg(p.leftHip, p.leftKnee, p.leftAnkle);
    leg(p.rightHip, p.rightKnee, p.rightAnkle);
    const QPointF leftHand = arm(p.leftShoulder, p.leftElbow);
    const QPointF rightHand = arm(p.rightShoulder, p.rightElbow);

    // Filled only now, since an earlier brush would have filled the head as well.
    painter.setBrush(QColor(20, 20, 20));
    painter.drawEllipse(leftHand, 3.0, 3.0);
    painter.drawEllipse(rightHand, 3.0, 3.0);
}

// Draws in memory only and leaves saving to the caller, so run() can also use it for an icon whose
// row has no pictures. The number in the corner is the step counted from 1.
QImage renderPicture(int id, const QString &caption, const QString &joints, int step)
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    drawFigure(painter, poseFor(id, joints, step));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    const QRectF textArea(6, 4, kPictureWidth - 12, 16);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1").arg(step + 1));
    // The painter must be finished before the image it draws on is handed out.
    painter.end();
    return image;
}

// A file name from the library must stay inside its target folder.
bool isPlainFileName(const QString &name)
{
    // The backslash is refused on every platform, not just on Windows, so a library is accepted or
    // rejected the same way everywhere.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

bool saveJpeg(const QImage &image, const QString &path)
{
    // Naming the format makes the file a JPEG whatever its extension says.
    if (!image.save(path, "JPG", kJpegQuality)) {
        fail(QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// Returns nothing after it has reported the reason itself, so the caller need not print again. An
// empty array is valid and leads to zero pictures and icons.
std::optional<QJsonArray> loadLibrary(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        fail(QStringLiteral("%1: JSON error at offset %2: %3")
                 .arg(path)
                 .arg(error.offset)
                 .arg(error.errorString()));
        return std::nullopt;
    }
    if (!doc.isArray()) {
        fail(QStringLiteral("%1: expected an array of exercises").arg(path));
        return std::nullopt;
    }
    return doc.array();
}

// Returns 2 for wrong arguments, 1 for bad data or a failed read or write, and 0 on success. It
// stops at the first error, and files written up to then stay.
int run(const QStringList &args)
{
    // The program's own name counts as the first of the four.
    if (args.size() != 4) {
        std::fprintf(stderr,
                     "usage: corvane_sampledata <sample_library.json> <icon-dir> <picture-dir>\n");
        return 2;
    }
    const auto library = loadLibrary(args.at(1));
    if (!library)
        return 1;

    const QDir iconDir(args.at(2));
    const QDir pictureDir(args.at(3));
    for (const QDir &dir : {iconDir, pictureDir}) {
        // Succeeds for a folder that already exists, so repeated runs are fine.
        if (!QDir().mkpath(dir.absolutePath())) {
            fail(QStringLiteral("cannot create folder %1").arg(dir.absolutePath()));
            return 1;
        }
    }

    int pictures = 0;
    int icons = 0;
    for (qsizetype row = 0; row < library->size(); ++row) {
        const QJsonValue value = library->at(row);
        if (!value.isObject()) {
            fail(QStringLiteral("row %1 is not an object").arg(row));
            return 1;
        }
        const QJsonObject ex = value.toObject();
        // A missing ID, or one that is not a whole number, becomes -1 and is refused below; 0 is
        // accepted.
        const int id = ex.value(QLatin1String("ExerciseID")).toInt(-1);
        if (id < 0) {
            fail(QStringLiteral("row %1 has no valid ExerciseID").arg(row));
            return 1;
        }
        const QString caption = ex.value(QLatin1String("AbbrevDesc")).toString();
        const QString joints = ex.value(QLatin1String("Joint")).toString();

        // Created anew for each row, so an icon can't pick up a picture of the previous exercise.
        // Slots without a picture name stay null.
        std::array<QImage, kPictureCount> rendered;
        for (int n = 0; n < kPictureCount; ++n) {
            const QString name =
                ex.value(QStringLiteral("Picture%1").arg(n)).toString().trimmed();
            if (name.isEmpty())
                continue;
            if (!isPlainFileName(name)) {
                fail(QStringLiteral("exercise %1: bad picture name \"%2\"").arg(QString::number(id), name));
                return 1;
            }
            // The slot number is also the step, so a row with only Picture1 still shows the second
            // pose.
            rendered[n] = renderPicture(id, caption, joints, n);
            if (!saveJpeg(rendered[n], pictureDir.filePath(name)))
                return 1;
            ++pictures;
        }

        const QString iconName = ex.value(QLatin1String("Icon")).toString().trimmed();
        if (iconName.isEmpty())
            continue;
        if (!isPlainFileName(iconName)) {
            fail(QStringLiteral("exercise %1: bad icon name \"%2\"").arg(QString::number(id), iconName));
            return 1;
        }
        // A missing or out-of-range choice falls back to the first picture instead of stopping the
        // run.
        int source = ex.value(QLatin1String("IconSrc")).toInt(0);
        if (source < 0 || source >= kPictureCount)
            source = 0;
        QImage base = rendered[source];
        if (base.isNull()) {
            // The named source picture is absent: fall back to the first one
            // present, or draw the step in memory if the row has no pictures.
            for (const QImage &candidate : rendered) {
                if (!candidate.isNull()) {
                    base = candidate;
                    break;
                }
            }
            // This picture serves the icon only; it is neither saved nor counted.
            if (base.isNull())
                base = renderPicture(id, caption, joints, source);
        }
        // 61x46 is not exactly 4:3, so the aspect ratio is ignored to get precisely that size.
        const QImage icon =
            base.scaled(kIconWidth, kIconHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!saveJpeg(icon, iconDir.filePath(iconName)))
            return 1;
        ++icons;
    }

    std::printf("corvane_sampledata: %d pictures, %d icons\n", pictures, icons);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Runs during the build, usually without a display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // Needed for drawing text even though no window opens. It chooses its platform here, so the
    // variable has to be set before.
    QGuiApplication app(argc, argv);
    return run(QGuiApplication::arguments());
}
