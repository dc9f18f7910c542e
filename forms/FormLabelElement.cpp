#include "forms/FormLabelElement.h"

#include "foundation/UIImage+Themed.h"

FormLabelElement::FormLabelElement(std::string title, Value value) : value_(std::move(value)), keepSelected_(true) {
    setTitle(std::move(title));
}

const PropertyTable& FormLabelElement::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<FormLabelElement>(FormRootElement::classProperties())
            .property("value", &FormLabelElement::value, &FormLabelElement::setValue)
            .property("image", &FormLabelElement::image, &FormLabelElement::setImage)
            .property("imageNamed", [](const FormLabelElement&) { return std::optional<std::string>(); },
                      [](FormLabelElement& e, std::optional<std::string> name) {
                          if (name) e.setImageNamed(*name);
                          else e.setImage(nullptr);
                      })
            .property("accessoryType", &FormLabelElement::accessoryType, &FormLabelElement::setAccessoryType)
            .property("keepSelected", &FormLabelElement::keepSelected, &FormLabelElement::setKeepSelected);
    return table;
}

void FormLabelElement::setImageNamed(const std::string& name) { image_ = themedimageNamed(name); }

void FormLabelElement::setIconNamed(const std::string& name) {
    UIImagePtr image = UIImage::imageNamed(name);
    image_ = image ? image->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate) : nullptr;
}
