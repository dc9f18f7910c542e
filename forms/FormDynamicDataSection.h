#pragma once

// A section filled from a bound collection: it shows a loading row until its first binding,
// then one row per item, or one row saying the collection is empty. The base of the select
// section.

#include "forms/FormSection.h"

class FormDynamicDataSection : public FormSection {
public:
    // With the loading row and the message "Empty".
    FormDynamicDataSection();
    // The plain section (no loading row), titled.
    explicit FormDynamicDataSection(std::string title);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    const std::string& emptyMessage() const { return emptyMessage_; }
    void setEmptyMessage(std::string message) { emptyMessage_ = std::move(message); }

    // The rows go, the bind string makes them again; a collection found empty leaves one row
    // titled with the empty message.
    void bindToObject(const Value& data) override;

private:
    std::string emptyMessage_ = "Empty";
};
