/*
 * Setters that store a value, then signal it only when it differs.
 */
#include "variables.h"

void StringVar::set(const QString& value) {
    // Ends the echo when a slot sets the same value back.
    if (value == value_) return;
    value_ = value;
    emit changed(value_);
}

void BoolVar::set(bool value) {
    if (value == value_) return;
    value_ = value;
    emit changed(value_);
}
