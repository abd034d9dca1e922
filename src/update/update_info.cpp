/*
 * Turns the decoded update reply into values the gate can use. One converter gives a truth value
 * and another gives display text, and both accept a JSON value of whatever type. notice_fields
 * combines them with a strict lookup that throws on a missing key. No state is kept between calls.
 */
#include "update/update_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace update {

bool is_true(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    // Only emptiness is tested, so the texts "false" and "0" both count as true.
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
        return !value.toArray().isEmpty();
    case QJsonValue::Object:
        return !value.toObject().isEmpty();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return false;
    }
    return false;
}

bool is_forced_update(const QJsonObject& update_info) {
    const QJsonValue latest = update_info.value(QLatin1String("latest_version"));
    // A missing or non-object latest_version just means "not forced" here, whereas notice_fields
    // throws for the same reply.
    return latest.isObject() && is_true(latest.toObject().value(QLatin1String("force_update")));
}

QString display_text(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: {
        // Scalars: wrap in a list to let the JSON writer spell them, then strip the brackets.
        QJsonArray one;
        one.append(value);
        QString text = QString::fromUtf8(QJsonDocument(one).toJson(QJsonDocument::Compact));
        // A true value is written as "[true]", six characters, and mid(1, 4) leaves "true".
        return text.mid(1, text.size() - 2);
    }
    }
}

namespace {
// Only absence throws. A key present with a null value passes and is displayed as "null".
QJsonValue required(const QJsonObject& object, const char* key) {
    const auto it = object.constFind(QLatin1String(key));
    if (it == object.constEnd()) {
        throw std::runtime_error(std::string("更新信息缺少字段: ") + key);
    }
    return it.value();
}
} // namespace

NoticeFields notice_fields(const QJsonObject& update_info) {
    NoticeFields f;
    f.current_version = display_text(required(update_info, "current_version"));
    const QJsonValue latest = required(update_info, "latest_version");
    if (!latest.isObject()) {
        throw std::runtime_error("更新信息的字段 latest_version 不是对象");
    }
    const QJsonObject latest_object = latest.toObject();
    f.latest_version = display_text(required(latest_object, "version"));
    f.changelog = display_text(required(latest_object, "changelog"));
    // Optional, so it bypasses required(): value() gives Undefined for an absent key, which
    // is_true reads as false.
    f.forced = is_true(latest_object.value(QLatin1String("force_update")));
    return f;
}

} // namespace update
