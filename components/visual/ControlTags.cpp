/*
 * Walks the window's child widgets at any depth and sets enabled on each whose Tag property
 * converts to tag.
 */
#include "ControlTags.h"

#include <QVariant>
#include <QWidget>

void EnableControlsByTag(QWidget* window, int32_t tag, bool enabled)
{
    if (!window)
        return;
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const QVariant v = w->property(kTagProperty);
        bool ok = false;
        if (v.isValid() && v.toInt(&ok) == tag && ok)
            w->setEnabled(enabled);
    }
}
