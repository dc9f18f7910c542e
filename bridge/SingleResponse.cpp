/*
 * Fills a response object from a parsed reply by matching its keys against the property table.
 * FromDictionary() works on a new object, so the receiver serves as a template for the class and
 * is left unchanged.
 */
#include "bridge/SingleResponse.h"

#include "bridge/WireObjects.h"

const PropertyTable& SingleResponse::classProperties() {
    static const PropertyTable table = PropertyTable::declare<SingleResponse>(Object::classProperties())
                                           .property("Message", &SingleResponse::Message)
                                           .property("Success", &SingleResponse::Success)
                                           .property("Rows", &SingleResponse::Rows)
                                           .property("Id", &SingleResponse::Id);
    return table;
}

SingleResponsePtr SingleResponse::FromDictionary(const Value& dictionary) const {
    // properties() is virtual, which is how a subclass instance yields its own kind of reply; a
    // plain SingleResponse stands in when the new instance is not a SingleResponse.
    auto reply = std::dynamic_pointer_cast<SingleResponse>(properties().newInstance());
    if (!reply) reply = std::make_shared<SingleResponse>();
    if (dictionary.isNone()) return reply;
    if (!dictionary.isDictionary()) wire::raiseUnreadableReply("it is not a JSON object.");
    // The reply may carry more than the response reads: only keys naming a getter are taken.
    const PropertyTable& table = reply->properties();
    for (const auto& [key, value] : dictionary.asDictionary())
        if (table.findByGetter(key)) wire::setFromReply(*reply, key, value, "the reply");
    return reply;
}
