/*
 * Shared helpers for the program's windows: centring a window on its screen, giving it the
 * button-face background, repainting a progress bar around its changed fill, and loading the skin
 * style sheet and hover cursor from files in the program folder. ApplySkin finds its file through
 * skinFilePath and calls SetFormBackColor before setting the style sheet.
 */
#include "app/windowroutines.h"

#include "base/cursorfile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

void CenterForm(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect frame = window->frameGeometry();
    // The frame includes the title bar, so the whole window is centred; a 1920-pixel-wide screen
    // and an 800-pixel frame give a left edge of 560, and an odd leftover such as 559.5 is
    // truncated to 559.
    const double left = area.left() + (area.width() - frame.width()) / 2.0;
    const double top = area.top() + (area.height() - frame.height()) / 2.0;
    window->move(int(left), int(top));
}

void SetFormBackColor(QWidget* window)
{
    // Copying the Button colour into the Window role and turning on auto fill makes the widget
    // paint that colour itself instead of showing its parent.
    const auto paintButtonFace = [](QWidget* widget) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        widget->setPalette(palette);
        widget->setBackgroundRole(QPalette::Window);
        widget->setAutoFillBackground(true);
    };
    paintButtonFace(window);
    // findChildren searches recursively, so widgets nested inside frames are painted as well.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (qobject_cast<QGroupBox*>(child) || qobject_cast<QRadioButton*>(child)
            || qobject_cast<QCheckBox*>(child) || qobject_cast<QLabel*>(child))
            paintButtonFace(child);
    }
}

void repaintProgress(QProgressBar* bar, int shownBefore)
{
    const int minimum = bar->minimum(), maximum = bar->maximum();
    // A style sheet's style has no name; a named style other than Fusion may
    // draw chunks, stripes or text that follow the value anywhere.
    const bool fusionFill = bar->style()->name().compare(u"fusion"_s, Qt::CaseInsensitive) == 0
                            && bar->orientation() == Qt::Horizontal
                            && bar->layoutDirection() == Qt::LeftToRight
                            && !bar->invertedAppearance() && !bar->isTextVisible();
    // An empty range, or a shownBefore outside the range, gives no known old fill end to start
    // from.
    if (!fusionFill || minimum >= maximum || shownBefore < minimum || shownBefore > maximum) {
        bar->repaint();
        return;
    }
    const auto fillEnd = [&](int value) {
        // Maps a value to its fill end in pixels; qint64 keeps value times width from overflowing.
        // With a range of 0 to 100 and a width of 200, the value 30 gives 60.
        return int((qint64(value) - minimum) * bar->width() / (qint64(maximum) - minimum));
    };
    // minmax lets a falling value work the same way as a rising one.
    const auto [from, to] = std::minmax({fillEnd(shownBefore), fillEnd(bar->value())});
    // The end's rounded corners and its two shadow lines reach 3 pixels
    // either side of it; the rest is room for the frame's inset.
    constexpr int Reach = 6;
    // A fill moving from 60 to 62 repaints the strip from x = 54, 14 pixels wide.
    bar->repaint(QRect(from - Reach, 0, to - from + 2 * Reach, bar->height()));
}

QString skinFilePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(u"x/o.cjs"_s);
}

bool ApplySkin(QWidget* form, const QString& programFolder)
{
    const QString path = skinFilePath(programFolder);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.isHidden())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString styleSheet = QString::fromUtf8(file.readAll());
    // On a read error the form is left untouched.
    if (file.error() != QFileDevice::NoError)
        return false;

    SetFormBackColor(form);
    form->setStyleSheet(styleSheet);
    return true;
}

QString cursorFilePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(u"HAND-M.CUR"_s);
}

std::optional<QCursor> loadCursorFile(const QString& path)
{
    // A cursor is a few kilobytes; anything far larger is not one.
    constexpr qint64 MaxCursorFileSize = 1 << 20;
    QFile file(path);
    // Checking the size before readAll keeps an oversized file from being read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCursorFileSize)
        return std::nullopt;
    const std::optional<CursorPicture> picture = readCursorFile(file.readAll());
    if (!picture)
        return std::nullopt;
    return QCursor(QPixmap::fromImage(picture->image), picture->hotSpot.x(), picture->hotSpot.y());
}
