// Opening a file a page scheme serves, so that answering never blocks the
// GUI thread: the file is opened without blocking, must be a regular file
// once open, and is read by the web engine's own thread from the returned
// device.
#pragma once

#include <QByteArray>
#include <QFile>

#include <memory>

namespace pagepaint {

// The opened file at `path` (a canonical path the resolver gave), or null
// when it cannot be opened, is no longer a regular file (a FIFO swapped in
// opens at once and is refused), or is not the file at `path` any more (a
// link swapped in on the way).
std::unique_ptr<QFile> open_served_file(const QByteArray& path);

}  // namespace pagepaint
