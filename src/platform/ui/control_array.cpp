/*
 * Gives Qt widgets control-array behaviour by encoding the index in the object name.
 * SetArrayMember writes "name(index)" through ArrayMemberName, and ParseArrayName takes it apart
 * again for ArrayIndex and ArrayMembers. No table is kept: each lookup walks the form's current
 * children, so renamed or deleted controls need no bookkeeping. The bound column and the tag live
 * on the widget as dynamic properties, which FindByDataField reads through ArrayMembers.
 */
#include "platform/ui/control_array.h"

#include <QObject>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "platform/basic/text.h"

namespace ui {

namespace {

constexpr const char* kDataField = "DataField";
constexpr const char* kTag = "Tag";

std::string StringProperty(const QObject* control, const char* property) {
  if (control == nullptr) {
    return "";
  }
  // An unset property gives an invalid QVariant, whose string is empty, so unset and "" read
  // alike.
  return control->property(property).toString().toStdString();
}

}  // namespace

QString ArrayMemberName(const QString& name, int index) {
  return QString("%1(%2)").arg(name).arg(index);
}

// The first group is greedy, so only the last parentheses count: "a(1)(2)" gives name "a(1)" and
// index 2.
std::optional<ArrayName> ParseArrayName(const QString& object_name) {
  static const QRegularExpression kPattern(R"(^(.+)\((\d+)\)$)");
  const QRegularExpressionMatch match = kPattern.match(object_name);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  bool ok = false;
  const int index = match.captured(2).toInt(&ok);
  // Digits alone don't guarantee an int: "x(99999999999)" matches the pattern but overflows toInt.
  if (!ok) {
    return std::nullopt;
  }
  return ArrayName{match.captured(1), index};
}

int ArrayIndex(const QObject* control) {
  if (control == nullptr) {
    return -1;
  }
  const std::optional<ArrayName> parsed = ParseArrayName(control->objectName());
  // The pattern admits no minus sign, so -1 can't be mistaken for a real index.
  return parsed ? parsed->index : -1;
}

void SetArrayMember(QObject* control, const QString& name, int index) {
  control->setObjectName(ArrayMemberName(name, index));
}

QWidget* FindControl(const QWidget* form, const QString& name) {
  if (form == nullptr) {
    return nullptr;
  }
  // findChild searches descendants only, so the form's own name is checked first.
  if (form->objectName() == name) {
    return const_cast<QWidget*>(form);
  }
  return form->findChild<QWidget*>(name);
}

QWidget* FindArrayMember(const QWidget* form, const QString& name, int index) {
  return FindControl(form, ArrayMemberName(name, index));
}

std::vector<QWidget*> ArrayMembers(const QWidget* form, const QString& name) {
  std::vector<std::pair<int, QWidget*>> found;
  if (form != nullptr) {
    for (QWidget* child : form->findChildren<QWidget*>()) {
      const std::optional<ArrayName> parsed = ParseArrayName(child->objectName());
      if (parsed && parsed->name == name) {
        found.emplace_back(parsed->index, child);
      }
    }
  }
  // Children come in object-tree order, not by index; the stable sort keeps that order between
  // members sharing an index.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QWidget*> members;
  members.reserve(found.size());
  for (const auto& entry : found) {
    members.push_back(entry.second);
  }
  return members;
}

std::string DataField(const QObject* control) { return StringProperty(control, kDataField); }

void SetDataField(QObject* control, const std::string& data_field) {
  control->setProperty(kDataField, QString::fromStdString(data_field));
}

std::string Tag(const QObject* control) { return StringProperty(control, kTag); }

void SetTag(QObject* control, const std::string& tag) {
  control->setProperty(kTag, QString::fromStdString(tag));
}

// Members are tried by ascending index, so the lowest wins when several share a column.
QWidget* FindByDataField(const QWidget* form, const QString& name, const std::string& data_field) {
  const std::string wanted = basic::Trim(data_field);
  for (QWidget* member : ArrayMembers(form, name)) {
    if (basic::EqualsNoCase(basic::Trim(DataField(member)), wanted)) {
      return member;
    }
  }
  return nullptr;
}

}  // namespace ui
