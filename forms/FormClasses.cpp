#include "forms/FormClasses.h"

#include "forms/FormButtonElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "forms/FormTextElement.h"
#include "platform/foundation/Class.h"

void registerFormClasses() {
    static const bool registered = [] {
        registerClass(Class<Object>::of<FormElement>());
        registerClass(Class<Object>::of<FormRootElement>());
        registerClass(Class<Object>::of<FormLabelElement>());
        registerClass(Class<Object>::of<FormEntryElement>());
        registerClass(Class<Object>::of<FormButtonElement>());
        registerClass(Class<Object>::of<FormTextElement>());
        registerClass(Class<Object>::of<FormSection>());
        return true;
    }();
    (void)registered;
}
