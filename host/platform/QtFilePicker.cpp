/*
 * Lets the user pick one image in an open-file dialog that starts in the pictures folder;
 * cancelling, or choosing a path that is not a file, gives nullopt.
 */
#include "QtFilePicker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QString QtFilePicker::imageFilter() { return QStringLiteral("사진 (*.jpg *.jpeg *.png *.webp *.heic *.bmp)"); }

QtFilePicker::QtFilePicker(QWidget *parent) : _parent(parent) {}

std::optional<QString> QtFilePicker::pickImage() {
    const QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString path = QFileDialog::getOpenFileName(_parent, QStringLiteral("사진 고르기"), start, imageFilter());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}
