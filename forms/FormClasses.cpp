/*
 * Makes the form library's element, section and controller classes known to the class registry, so
 * that they can be created from a name. The work sits in the initialiser of a function-local
 * static: the first call runs it, a concurrent call waits for it to finish, and later calls pass
 * straight through. A new kind of element or section needs its include and a line in this list
 * before a description can name it.
 */
#include "forms/FormClasses.h"

#include "forms/FormAutoEntryElement.h"
#include "forms/FormBadgeElement.h"
#include "forms/FormBooleanElement.h"
#include "forms/FormButtonElement.h"
#include "forms/FormCountdownElement.h"
#include "forms/FormDateTimeElement.h"
#include "forms/FormDateTimeInlineElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormDialogController.h"
#include "forms/FormDialogWebController.h"
#include "forms/FormImageElement.h"
#include "forms/FormDynamicDataSection.h"
#include "forms/FormEmptyListElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormFloatElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormLoadingElement.h"
#include "forms/FormMultilineElement.h"
#include "forms/FormProgressElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormRadioSection.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "forms/FormSegmentedElement.h"
#include "forms/FormSelectSection.h"
#include "forms/FormSortingSection.h"
#include "forms/FormTextElement.h"
#include "platform/foundation/Class.h"

void registerFormClasses() {
    // The language guards this initialiser, so no lock or flag is needed. Should a registration
    // throw, the static counts as uninitialised and the next call starts again from the first
    // class. Nothing run from here may call registerFormClasses again, because re-entering an
    // initialiser that is still running is undefined.
    static const bool registered = [] {
        registerClass(Class<Object>::of<FormElement>());
        registerClass(Class<Object>::of<FormRootElement>());
        registerClass(Class<Object>::of<FormLabelElement>());
        registerClass(Class<Object>::of<FormEntryElement>());
        registerClass(Class<Object>::of<FormButtonElement>());
        registerClass(Class<Object>::of<FormTextElement>());
        registerClass(Class<Object>::of<FormBooleanElement>());
        registerClass(Class<Object>::of<FormLoadingElement>());
        registerClass(Class<Object>::of<FormEmptyListElement>());
        registerClass(Class<Object>::of<FormBadgeElement>());
        registerClass(Class<Object>::of<FormProgressElement>());
        registerClass(Class<Object>::of<FormDecimalElement>());
        registerClass(Class<Object>::of<FormFloatElement>());
        registerClass(Class<Object>::of<FormRadioElement>());
        registerClass(Class<Object>::of<FormSegmentedElement>());
        registerClass(Class<Object>::of<FormMultilineElement>());
        registerClass(Class<Object>::of<FormDateTimeInlineElement>());
        registerClass(Class<Object>::of<FormDateTimeElement>());
        registerClass(Class<Object>::of<FormCountdownElement>());
        registerClass(Class<Object>::of<FormAutoEntryElement>());
        registerClass(Class<Object>::of<FormImageElement>());
        registerClass(Class<Object>::of<FormSection>());
        registerClass(Class<Object>::of<FormSortingSection>());
        registerClass(Class<Object>::of<FormDynamicDataSection>());
        registerClass(Class<Object>::of<FormSelectSection>());
        registerClass(Class<Object>::of<FormRadioSection>());
        // The two controllers are registered under a name spelled out here, unlike the classes
        // above; a rename of the C++ class therefore leaves the registered name as it is.
        registerClass(Class<Object>::of<FormDialogController>("FormDialogController"));
        registerClass(Class<Object>::of<FormDialogWebController>("FormDialogWebController"));
        // The result carries no information; it gives the static something to be initialised with.
        return true;
    }();
    (void)registered;
}
