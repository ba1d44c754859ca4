// Renders the program's SVG icon into PNGs of the given sizes, N.png each,
// the same pictures as the program's windows take them, N.argb each (the
// premultiplied 32-bit pixels row by row, in this machine's byte order: no
// decoding at start-up), a Windows icon (orvanta.ico) that holds the same
// pictures, and the Windows installer's two pictures: the icon on white at
// the size of its pages' header (installer-header.bmp) and of its first and
// last pages' side (installer-side.bmp).
//   orvanta_render_icon ICON.svg OUTDIR SIZE...
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "orvanta_render_icon: %s\n", qPrintable(what));
    std::exit(EXIT_FAILURE);
}

QImage render(QSvgRenderer &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    return image;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer out(&png);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG"))
        fail(QStringLiteral("cannot encode the %1 px picture").arg(image.width()));
    return png;
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1: %2").arg(name, file.errorString()));
}

// An ICO file of PNG pictures (read by Windows Vista and later): a header,
// one directory entry per picture, then the pictures. Qt writes one picture
// per ICO file only.
QByteArray icoOf(const std::vector<std::pair<int, QByteArray>> &pictures)
{
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(pictures.size());
    quint32 offset = 6 + 16 * quint32(pictures.size());
    for (const auto &[size, png] : pictures) {
        const quint8 side = size >= 256 ? 0 : quint8(size); // 0 stands for 256
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(png.size()) << offset;
        offset += quint32(png.size());
    }
    for (const auto &picture : pictures)
        out.writeRawData(picture.second.constData(), int(picture.second.size()));
    return ico;
}

// The icon, `size` pixels high, on white in a picture of `width` by `height`,
// centred across and with its middle at `middle` of the height: a BMP, the
// one format NSIS takes.
QByteArray bitmapOf(QSvgRenderer &svg, int width, int height, int size, double middle)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF((width - size) / 2.0, height * middle - size / 2.0, size, size));
    painter.end();
    QByteArray bmp;
    QBuffer out(&bmp);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "BMP"))
        fail(QStringLiteral("cannot encode the %1 by %2 px picture").arg(width).arg(height));
    return bmp;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing shapes into images needs no display, nor a GUI application.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        fail(QStringLiteral("usage: orvanta_render_icon ICON.svg OUTDIR SIZE..."));
    QSvgRenderer svg(args[1]);
    if (!svg.isValid())
        fail(QStringLiteral("cannot read %1").arg(args[1]));

    std::vector<std::pair<int, QByteArray>> icoPictures;
    for (const QString &arg : args.mid(3)) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size <= 0 || size > 256)
            fail(QStringLiteral("not a size: %1").arg(arg));
        const QImage image = render(svg, size);
        const QByteArray png = pngOf(image);
        writeFile(args[2] + QStringLiteral("/%1.png").arg(size), png);
        writeFile(
            args[2] + QStringLiteral("/%1.argb").arg(size),
            QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
        if (size == 16 || size == 24 || size == 32 || size == 48 || size == 256)
            icoPictures.emplace_back(size, png);
    }
    writeFile(args[2] + QStringLiteral("/orvanta.ico"), icoOf(icoPictures));
    // Modern UI's sizes: 150 by 57, and 164 by 314.
    writeFile(args[2] + QStringLiteral("/installer-header.bmp"), bitmapOf(svg, 150, 57, 48, 0.5));
    writeFile(args[2] + QStringLiteral("/installer-side.bmp"), bitmapOf(svg, 164, 314, 128, 0.3));
    return EXIT_SUCCESS;
}
