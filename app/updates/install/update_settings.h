// Where updates come from and whose signature they carry: settings whose
// defaults are this build's values (empty unless the build sets them, so a
// build without them never calls out).
#pragma once

#include <QString>
#include <QUrl>

namespace zun_app::updates {

// "updates/feedUrl": the release feed's address.
QString feed_url();
// "updates/publicKey": the base64 of the publisher's Ed25519 public key.
QString public_key();
// "updates/downloadPageUrl": the product's download page.
QString download_page_setting();

// The tree id this build writes into "Resources/zun-tree.json".
QString this_tree_id();

}  // namespace zun_app::updates
