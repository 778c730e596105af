// Controls bound to one setting each, shared by the settings pages: they
// show the stored value when made and write the store on every change.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;

namespace zun_app {

class Segmented;
class Stepper;

// A new parentless stepper over minimum..maximum showing the integer of
// `key` and writing each change to it. `key` must outlive the stepper.
Stepper* make_stepper(const char* key, int minimum, int maximum, int step, const QString& suffix);

// A new parentless segmented control showing `index` that calls `chosen`
// with the new index on each click.
Segmented* make_choice(const QStringList& options, int index, std::function<void(int)> chosen);

// The stored text of `key` mapped to an option index: the position of the
// first entry of `texts` it equals exactly, else `fallback`.
int stored_choice(const char* key, const QStringList& texts, int fallback);

// A label with the page preview's frame (theme background and border, the
// inner radius, 10 px padding) that shows rich text.
QLabel* make_preview_label();

}  // namespace zun_app
