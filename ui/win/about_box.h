#pragma once

#include "ui/win/dialog.h"

namespace winui {

// The about box: the program icon, its name, the maker's notice and the version line.
class AboutBox : public Dialog {
public:
    AboutBox();

    // Control id of the version line, which the box adds under the notice.
    static constexpr int kVersionLineId = 1090;

protected:
    bool OnInitDialog() override;
};

}  // namespace winui
