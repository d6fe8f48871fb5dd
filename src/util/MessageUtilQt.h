#pragma once
// The windowed dialogs: modal message boxes on the user-interface thread.
#include "data/uMessageUtil.h"

class QtDialogBackend : public IDialogBackend {
public:
    bool Show(const DialogRequest& request) override;
};
