// Makes the program's own sounds and pictures into the folder given as the one argument: four
// short synthesised WAV sounds and the PNG pictures of the status marks, grips, buttons and
// logos. The build runs it and embeds what it writes. Pictures are drawn on white; the program
// leaves white out where a picture is drawn transparently.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Samples per second, used both to time the notes in synthesise and to fill the header in
// writeWave. The two must agree, or the sounds would play at the wrong pitch and length.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct note {
  double frequency;  // Hz; 0 is a rest
  double seconds;
};

// Notes one after the other, each a sine with its second harmonic under a short attack and an
// exponential decay, so that nothing clicks.
std::vector<int16_t> synthesise(const std::vector<note>& notes, double loudness) {
  std::vector<int16_t> samples;
  for (const note& n : notes) {
    // The fraction of a sample is dropped: a note of 0.05 s gives 1102.5, so 1102 samples.
    const int count = int(n.seconds * kRate);
    for (int i = 0; i < count; ++i) {
      // Time starts again at 0 for each note, so each one gets its own attack and its sine starts
      // from zero.
      const double t = double(i) / kRate;
      // Three factors: a 5 ms rise, a decay of e^(-7t) and a 10 ms fall at the end. The fall
      // matters for short notes: after 0.05 s the decay alone still leaves about 70% of the level,
      // and cutting there would click.
      const double envelope =
          std::min(1.0, t / 0.005) * std::exp(-t * 7.0) * std::min(1.0, (n.seconds - t) / 0.01);
      // A rest still goes through the loop, so it adds its full length of zero samples.
      const double wave = n.frequency <= 0 ? 0
                                           : std::sin(2 * kPi * n.frequency * t) +
                                                 0.3 * std::sin(4 * kPi * n.frequency * t);
      // The sine and its harmonic together can't exceed 1 + 0.3, so dividing by 1.3 keeps the wave
      // within -1 to 1. With loudness at most 1 the result fits 16 bits; 0.8, for example, peaks
      // below 26214.
      samples.push_back(int16_t(std::lround(wave / 1.3 * envelope * loudness * 32767)));
    }
  }
  return samples;
}

// Low byte first, as WAV requires, whatever the byte order of the machine: 22050 (0x5622) is
// written as 22 56.
void put16(QByteArray& b, uint16_t v) {
  b.append(char(v & 0xff));
  b.append(char(v >> 8));
}
void put32(QByteArray& b, uint32_t v) {
  put16(b, uint16_t(v & 0xffff));
  put16(b, uint16_t(v >> 16));
}

bool writeWave(const QString& path, const std::vector<int16_t>& samples) {
  QByteArray b;
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  b.append("RIFF");
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of
  // the data chunk's header, then the samples. A 0.25 s note has 5512 samples, so 11024 data bytes
  // and 11060 here.
  put32(b, 36 + dataBytes);
  b.append("WAVEfmt ");
  // Length of the format fields up to "data": 2 + 2 + 4 + 4 + 2 + 2 bytes.
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, kRate);
  // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
  // mono 16-bit samples, so a change of channels or sample width must change them together.
  put32(b, kRate * 2);
  put16(b, 2);
  put16(b, 16);
  b.append("data");
  put32(b, dataBytes);
  // The cast keeps the two's complement bits, so -2 is stored as FE FF.
  for (int16_t s : samples) put16(b, uint16_t(s));
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size();
}

using drawing = std::function<void(QPainter&, int w, int h)>;

bool writePicture(const QString& path, int w, int h, const drawing& draw) {
  QImage image(w, h, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so it must be filled before anything is drawn.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p, w, h);
  // Painting has to be finished before the image is saved.
  p.end();
  return image.save(path, "PNG");
}

const QColor kInk(40, 40, 60);
const QString kName = QStringLiteral("Quillet 5");
const QColor kBlue(40, 100, 200);
const QColor kRed(200, 40, 40);
const QColor kGreen(40, 150, 60);
const QColor kGold(230, 170, 20);

// Leaves its pen and brush set on the painter; the groups picture draws its shoulders with them.
void disc(QPainter& p, const QColor& c, const QRectF& r) {
  p.setPen(c.darker(130));
  p.setBrush(c);
  p.drawEllipse(r);
}

// The round caps turn a very short line into a dot as wide as the pen, which the status marks use
// for their points.
void stroke(QPainter& p, const QColor& c, double width, const QPolygonF& line) {
  p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(line);
}

void clipShape(QPainter& p, const QColor& c) {
  QPainterPath path;
  path.moveTo(10, 4);
  path.lineTo(10, 12);
  // Angles count from three o'clock and a negative sweep runs clockwise, so this is the lower
  // bend, from right to left. The later arc starts at 180 and goes over the top, from left to
  // right.
  path.arcTo(5, 9, 5, 5, 0, -180);
  path.lineTo(5, 3);
  path.arcTo(5, 1, 8, 6, 180, -180);
  path.lineTo(13, 11);
  p.setPen(QPen(c, 1.3));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void clockShape(QPainter& p, const QColor& face) {
  disc(p, face, QRectF(1.5, 1.5, 13, 13));
  // One line makes both hands, bending at the face's centre (8, 8).
  stroke(p, kInk, 1.4, QPolygonF({{8, 4}, {8, 8}, {11, 10}}));
}

// The program's mark: a blue speech bubble with a quill stroke across it.
void logo(QPainter& p, int w, int h) {
  // The shape is laid out on a 64 by 64 grid and scaled to the smaller side. At 32 pixels the
  // factor is 0.5, which halves the pen widths too.
  const double s = std::min(w, h) / 64.0;
  p.scale(s, s);
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(4, 6, 56, 40), 14, 14);
  bubble.moveTo(16, 44);
  bubble.lineTo(10, 58);
  bubble.lineTo(28, 45);
  p.setPen(QPen(kBlue.darker(140), 2));
  p.setBrush(kBlue);
  p.drawPath(bubble.simplified());
  QPainterPath quill;
  quill.moveTo(18, 38);
  quill.cubicTo(28, 26, 40, 16, 50, 12);
  quill.cubicTo(46, 22, 36, 32, 22, 38);
  quill.closeSubpath();
  p.setPen(QPen(QColor(250, 250, 250), 1));
  p.setBrush(QColor(250, 250, 250));
  p.drawPath(quill);
}

// The about box's backdrop: the program's name beside the place of the logo (the box puts the
// logo at 81, 23, 64 pixels square), and ruled lines like a page of messages below it. The box
// writes the version at the bottom right itself.
void aboutBox(QPainter& p, int w, int h) {
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor(225, 235, 250));
  sky.setColorAt(1, QColor(250, 252, 255));
  p.fillRect(QRect(0, 0, w, h), sky);
  p.setPen(QPen(kBlue.lighter(150), 2));
  // The lines lie at heights 120, 140 and 160, from the logo's left edge to the right edge of the
  // name's room (160 + 210 = 370).
  for (int i = 0; i < 3; ++i) p.drawLine(81, 120 + i * 20, 370, 120 + i * 20);

  // Starts 15 pixels right of the logo, which ends at 81 + 64 = 145, and shares its top and height
  // so that the name is centred beside it.
  const QRectF nameRoom(160, 23, 210, 64);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(40);
  // The font found may be wider than the one asked for, so the size drops a pixel at a time until
  // the name fits, but not below 12.
  while (font.pixelSize() > 12 && QFontMetricsF(font).horizontalAdvance(kName) > nameRoom.width())
    font.setPixelSize(font.pixelSize() - 1);
  p.setFont(font);
  p.setPen(kBlue.darker(160));
  p.drawText(nameRoom, Qt::AlignLeft | Qt::AlignVCenter, kName);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makeResources <output folder>\n");
    return 2;
  }
  // Text needs the font database, which needs an application; no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt picks its platform plugin while this object is built, so the variable must be set before
  // it.
  QGuiApplication application(argc, argv);
  if (QFontDatabase::families().isEmpty()) {
    std::fprintf(stderr, "makeResources: no font to write the program's name with\n");
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path())) return 1;
  // Joined with &=, which doesn't short-circuit: after a failure the other files are still tried,
  // and one message at the end reports it.
  bool ok = true;

  // An arrival rises, a continuing message is one soft note, a send sweeps up, a hang-up falls.
  ok &= writeWave(out.filePath("QuilletNew.wav"), synthesise({{784, 0.12}, {1175, 0.3}}, 0.8));
  ok &= writeWave(out.filePath("QuilletContinue.wav"), synthesise({{988, 0.25}}, 0.6));
  ok &= writeWave(out.filePath("QuilletSend.wav"),
                  synthesise({{523, 0.05}, {659, 0.05}, {784, 0.05}, {1047, 0.15}}, 0.6));
  ok &= writeWave(out.filePath("QuilletHangUp.wav"), synthesise({{659, 0.15}, {440, 0.3}}, 0.7));

  // File name, width, height and drawing. The lambdas ignore the size and use fixed coordinates,
  // so a new size here would not scale them; the logo does scale.
  const std::vector<std::tuple<const char*, int, int, drawing>> pictures = {
      {"nullFile.png", 32, 32,
       [](QPainter& p, int, int) {
         p.setPen(kInk);
         p.setBrush(QColor(245, 245, 250));
         p.drawPolygon(QPolygonF({{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}}));
         stroke(p, kInk, 1, QPolygonF({{20, 3}, {20, 9}, {26, 9}}));
       }},
      {"destDash.png", 16, 16,
       [](QPainter& p, int, int) {
         stroke(p, QColor(120, 120, 120), 2, {{{4, 8}, {12, 8}}});
       }},
      {"destOff.png", 16, 16,
       [](QPainter& p, int, int) { disc(p, QColor(190, 190, 190), QRectF(4, 4, 8, 8)); }},
      {"destOn.png", 16, 16, [](QPainter& p, int, int) { disc(p, kGreen, QRectF(4, 4, 8, 8)); }},
      {"clip dim.png", 16, 16, [](QPainter& p, int, int) { clipShape(p, QColor(170, 170, 170)); }},
      {"clip.png", 16, 16, [](QPainter& p, int, int) { clipShape(p, kInk); }},
      {"iconMail.png", 16, 16,
       [](QPainter& p, int, int) {
         p.setPen(kInk);
         p.setBrush(QColor(255, 250, 225));
         p.drawRect(QRectF(1.5, 3.5, 13, 9));
         stroke(p, kInk, 1, QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
       }},
      {"clock.png", 16, 16, [](QPainter& p, int, int) { clockShape(p, QColor(235, 235, 235)); }},
      {"clockon.png", 16, 16, [](QPainter& p, int, int) { clockShape(p, kGold); }},
      {"divH.png", 16, 6,
       [](QPainter& p, int, int) {
         for (int x : {4, 8, 12}) disc(p, QColor(130, 130, 130), QRectF(x - 1, 2, 2, 2));
       }},
      {"divV.png", 6, 16,
       [](QPainter& p, int, int) {
         for (int y : {4, 8, 12}) disc(p, QColor(130, 130, 130), QRectF(2, y - 1, 2, 2));
       }},
      {"folder.png", 16, 16,
       [](QPainter& p, int, int) {
         p.setPen(QColor(150, 110, 30));
         p.setBrush(QColor(240, 200, 100));
         p.drawPolygon(
             QPolygonF({{1.5, 4}, {6, 4}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13}, {1.5, 13}}));
       }},
      {"groups.png", 16, 16,
       [](QPainter& p, int, int) {
         for (double x : {3.0, 8.0}) {
           disc(p, kBlue, QRectF(x + 1, 2, 4, 4));
           // Chord angles are in sixteenths of a degree, so this is the upper half of the ellipse:
           // shoulders from height 7 to a flat edge at 12.
           p.drawChord(QRectF(x, 7, 6, 10), 0, 180 * 16);
         }
       }},
      {"AboutBox.png", 389, 200, aboutBox},
      {"logoBig.png", 64, 64, logo},
      {"logoSmall.png", 32, 32, logo},
      {"statusBang.png", 16, 16,
       [](QPainter& p, int, int) {
         disc(p, kRed, QRectF(2, 2, 12, 12));
         stroke(p, Qt::white, 2, {{{8, 4.5}, {8, 8.5}}});
         // Only 0.2 long, so the round caps make it the dot of the exclamation mark.
         stroke(p, Qt::white, 2, {{{8, 11}, {8, 11.2}}});
       }},
      {"statusChecked.png", 16, 16,
       [](QPainter& p, int, int) {
         stroke(p, kGreen, 2.2, {{{3, 8}, {7, 12}, {13, 3}}});
       }},
      {"statusPending.png", 16, 16,
       [](QPainter& p, int, int) {
         for (int x : {4, 8, 12}) disc(p, QColor(120, 120, 120), QRectF(x - 1.2, 7, 2.4, 2.4));
       }},
      {"statusQuestion.png", 16, 16,
       [](QPainter& p, int, int) {
         disc(p, kBlue, QRectF(2, 2, 12, 12));
         QPainterPath q;
         q.moveTo(6, 6.5);
         q.cubicTo(6, 3.5, 10.5, 3.5, 10, 6.5);
         // The hook ends at height 9.5, leaving a gap above the dot at 11.7.
         q.cubicTo(9.7, 8, 8, 8, 8, 9.5);
         p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
         p.setBrush(Qt::NoBrush);
         p.drawPath(q);
         stroke(p, Qt::white, 1.8, {{{8, 11.7}, {8, 11.8}}});
       }},
      {"statusReminder.png", 16, 16, [](QPainter& p, int, int) { clockShape(p, kGold); }},
      {"statusReply.png", 16, 16,
       [](QPainter& p, int, int) {
         QPainterPath arrow;
         arrow.moveTo(13, 13);
         // The curve ends at (4, 6), the tip of the arrowhead drawn below.
         arrow.cubicTo(13, 7, 9, 6, 4, 6);
         p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
         p.setBrush(Qt::NoBrush);
         p.drawPath(arrow);
         stroke(p, kBlue, 2, {{{7, 3}, {4, 6}, {7, 9}}});
       }},
      {"statusRRcheck.png", 16, 16,
       [](QPainter& p, int, int) {
         stroke(p, kGreen, 1.8, {{{1, 8}, {4, 11}, {9, 3}}});
         stroke(p, kGreen, 1.8, {{{6, 10}, {7, 11}, {13, 3}}});
       }},
      {"statusStared.png", 16, 16,
       [](QPainter& p, int, int) {
         QPolygonF star;
         for (int i = 0; i < 10; ++i) {
           // Ten corners 36 degrees apart, alternating between the outer and inner radius. The
           // first angle is -90 degrees, which points up because y grows downwards: corner 0 is
           // (8, 2), corner 1 about (9.65, 6.23).
           const double r = i % 2 ? 2.8 : 6.5, a = -kPi / 2 + i * kPi / 5;
           star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
         }
         p.setPen(kGold.darker(140));
         p.setBrush(kGold);
         p.drawPolygon(star);
       }},
      {"statusUnread.png", 16, 16,
       [](QPainter& p, int, int) { disc(p, kBlue, QRectF(4, 4, 8, 8)); }},
  };
  for (const auto& [name, w, h, draw] : pictures)
    ok &= writePicture(out.filePath(name), w, h, draw);

  if (!ok) std::fprintf(stderr, "makeResources: could not write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
