// Pictures of rich documents: which bytes count as SVG, the raster size an
// SVG is drawn at, and the fall-back to the raster decoders.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "app/format_views/rich/codec/image_decode.h"
#include "gzip_stored.h"

namespace {

using zun_app::decode_picture;
using zun_app::image_decode_detail::looks_like_svg;
using zun_app::image_decode_detail::render_svg;

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage solid(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QByteArray svg(const QByteArray& size_attributes) {
    return "<svg xmlns='http://www.w3.org/2000/svg' " + size_attributes +
           "><rect x='0' y='0' width='10' height='10' fill='#0000ff'/></svg>";
}

TEST(ImageDecode, WhatLooksLikeSvg) {
    const QByteArray png = encoded(solid(2, 2, Qt::red), "PNG");
    const QByteArray late_svg = QByteArray(600, ' ') + "<svg/>";
    const struct {
        QByteArray data;
        QString mime;
        bool svg;
    } cases[] = {
        {png, QStringLiteral("IMAGE/SVG+XML"), true},         // the MIME type alone decides
        {QByteArray("\x1f\x8b\x08\x00", 4), QStringLiteral("image/png"), true},  // gzip magic
        {QByteArray("\x1f", 1), QString(), false},
        {"<?xml version='1.0'?>\n<!-- Обложка -->\n<SVG width='1'/>", QString(), true},
        {late_svg, QString(), false},                           // only the first 512 bytes count
        {png, QStringLiteral("image/png"), false},
        {QByteArray(), QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(looks_like_svg(c.data, c.mime), c.svg) << c.data.left(40).toHex().constData();
}

TEST(ImageDecode, SvgRasterSizes) {
    const struct {
        QByteArray attributes;
        QSize size;
    } cases[] = {
        {"width='100' height='50'", {1280, 640}},     // scaled up to 1280 on the larger side
        {"width='4000' height='1000'", {2048, 512}},  // larger ones are capped at 2048
        {"width='1500' height='1400'", {1500, 1400}}, // between the two: as it is
        {"", {1280, 1280}},                           // no size: 512 x 512, then scaled
        {"width='100000' height='1'", {2048, 1}},     // a sliver keeps a pixel
    };
    for (const auto& c : cases) {
        const QImage image = render_svg(svg(c.attributes));
        EXPECT_EQ(image.size(), c.size) << c.attributes.constData();
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    }
    // Drawn, on transparent: blue in the drawn corner, nothing elsewhere.
    const QImage drawn = render_svg(svg("width='20' height='20'"));
    EXPECT_EQ(drawn.pixelColor(10, 10), QColor(0, 0, 255));
    EXPECT_EQ(drawn.pixelColor(1000, 1000).alpha(), 0);
}

TEST(ImageDecode, EveryKindDecodesAndSvgFallsBackToTheRasterDecoders) {
    const QImage source = solid(6, 4, QColor(200, 30, 30));
    const struct {
        const char* what;
        QByteArray data;
        QString mime;
        QSize size;  // invalid: no image
    } cases[] = {
        {"png", encoded(source, "PNG"), QStringLiteral("image/png"), {6, 4}},
        {"jpeg", encoded(source, "JPEG"), QStringLiteral("image/jpeg"), {6, 4}},
        {"webp", encoded(source, "WEBP"), QStringLiteral("image/webp"), {6, 4}},
        {"svg", svg("width='100' height='50'"), QStringLiteral("image/svg+xml"), {1280, 640}},
        {"gzip svg", zun_test::gzip_stored(svg("width='40' height='80'")), QStringLiteral("image/png"), {640, 1280}},
        // Named SVG but a PNG: the SVG renderer refuses it, the PNG reader
        // does not.
        {"png named svg", encoded(source, "PNG"), QStringLiteral("image/svg+xml"), {6, 4}},
        {"nothing", QByteArray("no picture in here"), QStringLiteral("image/png"), {}},
    };
    for (const auto& c : cases) {
        const QImage image = decode_picture(c.data, c.mime);
        if (c.size.isValid()) EXPECT_EQ(image.size(), c.size) << c.what;
        else EXPECT_TRUE(image.isNull()) << c.what;
    }
}

}  // namespace
