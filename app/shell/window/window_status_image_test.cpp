// The status strip of a picture tab: the picture's size in its file and as
// decoded, from a refresh and from a change of tab, and nothing of it for
// other tabs or a tab without a picture.
#include "app/shell/window/tab_roads_fixture.h"
#include "tests/support/book_script.h"
#include "tests/support/image_reader_fixture.h"

namespace {

using namespace zun_test;

using ImageSizes = std::optional<std::pair<QSize, QSize>>;

TEST_F(TabRoadsTest, APictureTabShowsItsSourceAndDecodedSizes) {
    const editor::LoadedPlugin* reader = ImageReaderFixture::instance().plugin();
    ASSERT_NE(reader, nullptr);
    const zun_app::EditorStatusBarState& state = window->status().editor_status_bar()->state();

    auto* photo = new zun_app::ImageViewerWidget;
    ASSERT_TRUE(photo->load_file(reader, put("фото 📷.png", encoded_picture(solid_picture(37, 21, Qt::cyan), "PNG")
                                                             .toStdString())));
    auto* thumb = new zun_app::ImageViewerWidget;
    ASSERT_TRUE(thumb->load_file(reader, put("thumb.png", image_case("source-640x480"))));
    auto* blank = new zun_app::ImageViewerWidget;
    EditorWidget* text = open("заметки.txt", "שלום\r\n");

    const struct {
        const char* name;
        QWidget* tab;
        ImageSizes shown;
    } cases[] = {
        {"a picture at its size", add(photo), std::pair(QSize(37, 21), QSize(37, 21))},
        {"a picture the reader scaled", add(thumb), std::pair(QSize(640, 480), QSize(4, 3))},
        {"a text tab", text, std::nullopt},
        {"an image tab without a picture", add(blank), std::nullopt},
        {"back to the scaled picture", thumb, std::pair(QSize(640, 480), QSize(4, 3))},
    };
    for (const auto& c : cases) {
        window->tabs()->setCurrentWidget(c.tab);
        EXPECT_EQ(state.image, c.shown) << c.name;
        window->status().update_status_segments();
        EXPECT_EQ(state.image, c.shown) << c.name << ", after a refresh";
        if (c.shown) {
            EXPECT_TRUE(state.read_only) << c.name;
            EXPECT_FALSE(state.line_col.has_value()) << c.name;
            EXPECT_FALSE(state.words.has_value()) << c.name;
        }
    }
}

}  // namespace
