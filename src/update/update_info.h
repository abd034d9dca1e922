#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The update service's reply ("update info"), kept as the decoded JSON object.
namespace update {

// A reply field's truth value: true, a non-zero number, a non-empty text, list or object
// are true; false, null, zero, empty values and a missing field are false.
bool is_true(const QJsonValue& value);

// The update is forced when latest_version is an object whose force_update is true.
bool is_forced_update(const QJsonObject& update_info);

// How a reply value is shown after its label prefix: a text unchanged, anything else as
// compact JSON (numbers as JSON writes them).
QString display_text(const QJsonValue& value);

// The fields the update notice shows; throws std::runtime_error naming the first field
// that is missing (or latest_version when it is not an object).
struct NoticeFields {
    QString current_version;
    QString latest_version;
    QString changelog;
    bool forced = false;
};
NoticeFields notice_fields(const QJsonObject& update_info);

} // namespace update
