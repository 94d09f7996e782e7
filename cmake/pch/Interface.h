// Precompiled for the interface libraries and their tests: the headless set
// and the Qt Widgets headers most views include.
#pragma once

#include "Headless.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
