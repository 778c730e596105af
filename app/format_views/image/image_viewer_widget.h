// Interim stand-in (replaced by the open-road work): an image tab that decodes nothing; it only keeps its file.
#pragma once

#include "app/format_views/placeholder/placeholder_tab.h"

namespace zun_app {

class ImageViewerWidget : public PlaceholderTab {
    Q_OBJECT

public:
    explicit ImageViewerWidget(QWidget* parent = nullptr) : PlaceholderTab(parent) {}
};

}  // namespace zun_app
