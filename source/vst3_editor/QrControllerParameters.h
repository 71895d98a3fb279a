#pragma once
// The editor's parameter host in a VST3 plug-in: values from the edit
// controller, edits to it. The controller sends them on to the host's
// component handler, or keeps them for the UI thread's next turn while a call
// of the host's is in progress (see QrEditController); each refresh of the
// editor is such a turn. The values the processor reports are the
// controller's read-only parameters, which the host sets as it hears of them.

#include "framework/QrEditController.h"
#include "framework_editor/QrParameterHost.h"

namespace quorelle {

class QrControllerParameters : public QrParameterHost {
public:
    /// `controller` must outlive this object (the view holds a reference to it).
    explicit QrControllerParameters(QrEditController* controller);

    double normalized(int32_t id) const override;
    void beginEdit(int32_t id) override;
    /// Sets the controller's value, then hands it to the host.
    void performEdit(int32_t id, double normalized) override;
    void endEdit(int32_t id) override;
    /// Sends what the controller kept waiting.
    void onRefresh() override;

private:
    QrEditController* controller;
};

}  // namespace quorelle
