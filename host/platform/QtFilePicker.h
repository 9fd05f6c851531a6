#pragma once
// File picker: one existing image file through the system's open-file dialog.

#include "platform/Platform.h"

#include <QPointer>

class QWidget;

class QtFilePicker final : public platform::FilePicker {
public:
    // The filter that the dialog offers.
    static QString imageFilter();

    explicit QtFilePicker(QWidget *parent);
    std::optional<QString> pickImage() override;

private:
    QPointer<QWidget> _parent;
};
