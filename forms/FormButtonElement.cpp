#include "forms/FormButtonElement.h"

const PropertyTable& FormButtonElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormButtonElement>(FormLabelElement::classProperties());
    return table;
}
