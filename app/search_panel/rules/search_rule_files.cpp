#include "app/search_panel/rules/search_rule_files.h"

namespace zun_app {

SearchRuleFiles& SearchRuleFiles::instance() {
    static SearchRuleFiles owner;
    return owner;
}

std::optional<RuleFileError> SearchRuleFiles::error(RuleFile file) const {
    return errors_[static_cast<int>(file)];
}

}  // namespace zun_app
