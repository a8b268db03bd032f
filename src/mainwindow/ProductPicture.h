#pragma once

#include <QPixmap>

// The product picture of the splash and the about box, drawn so no image file is needed.
QPixmap ProductPicture(int size);
