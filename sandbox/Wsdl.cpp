/*
 * Builds the service description as one string, from a fixed schema template, a list of operation
 * names and the caller's address. Wsdl makes one pass over the names and collects the messages,
 * the abstract operations and their SOAP bindings in separate strings, because each kind has its
 * own place in the document. ReplaceAll then puts the real namespaces into the schema template,
 * and the pieces are joined. The parts refer to each other by name only, so a name changed in one
 * place must change wherever it is referred to.
 */
#include "Wsdl.h"

#include <array>
#include <string_view>

#include "Namespaces.h"
#include "SoapReply.h"

namespace sandbox {
namespace {

// The loop in Wsdl derives two schema references from each name: GetCredit needs the elements
// GetCredit and GetCreditResponse in kServiceSchema. A name added here without both elements gives
// a description whose messages point at nothing. The order here is also the order of the
// operations in the output.
constexpr std::array<std::string_view, 5> kOperations = {"SendBatchSms", "GetCredit", "GetInboxCount",
                                                         "GetBatchDelivery", "GetMessages"};

// The request and response elements of every operation, in the service namespace.
constexpr std::string_view kServiceSchema = R"(<xs:schema elementFormDefault="qualified" targetNamespace="@SERVICE@" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:q1="@ARRAYS@" xmlns:q2="@MESSAGES@">
<xs:import namespace="@ARRAYS@"/>
<xs:import namespace="@MESSAGES@"/>
<xs:element name="SendBatchSms"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="userName" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="password" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="fromNumber" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="toNumbers" nillable="true" type="q1:ArrayOfstring"/>
<xs:element minOccurs="0" name="messageContent" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="isFlash" type="xs:boolean"/>
<xs:element minOccurs="0" name="batchSmsId" nillable="true" type="xs:int"/>
</xs:sequence></xs:complexType></xs:element>
<xs:element name="SendBatchSmsResponse"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="SendBatchSmsResult" type="xs:int"/>
<xs:element minOccurs="0" name="batchSmsId" type="xs:int"/>
</xs:sequence></xs:complexType></xs:element>
<xs:element name="GetCredit"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="userName" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="password" nillable="true" type="xs:string"/>
</xs:sequence></xs:complexType></xs:element>
<xs:element name="GetCreditResponse"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="GetCreditResult" type="xs:double"/>
</xs:sequence></xs:complexType></xs:element>
<xs:element name="GetInboxCount"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="userName" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="password" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="isRead" type="xs:boolean"/>
</xs:sequence></xs:complexType></xs:element>
<xs:element name="GetInboxCountResponse"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="GetInboxCountResult" type="xs:int"/>
</xs:sequence></xs:complexType></xs:element>
<xs:element name="GetBatchDelivery"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="userName" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="password" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="batchSmsId" type="xs:int"/>
<xs:element minOccurs="0" name="numbers" nillable="true" type="q1:ArrayOfstring"/>
<xs:element minOccurs="0" name="deliveryStatus" nillable="true" type="q1:ArrayOfint"/>
<xs:element minOccurs="0" name="index" type="xs:int"/>
<xs:element minOccurs="0" name="count" type="xs:int"/>
</xs:sequence></xs:complexType></xs:element>
<xs:element name="GetBatchDeliveryResponse"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="GetBatchDeliveryResult" type="xs:int"/>
<xs:element minOccurs="0" name="numbers" nillable="true" type="q1:ArrayOfstring"/>
<xs:element minOccurs="0" name="deliveryStatus" nillable="true" type="q1:ArrayOfint"/>
</xs:sequence></xs:complexType></xs:element>
<xs:element name="GetMessages"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="userName" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="password" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="messageType" type="xs:int"/>
<xs:element minOccurs="0" name="fromNumbers" nillable="true" type="q1:ArrayOfstring"/>
<xs:element minOccurs="0" name="index" type="xs:int"/>
<xs:element minOccurs="0" name="count" type="xs:int"/>
</xs:sequence></xs:complexType></xs:element>
<xs:element name="GetMessagesResponse"><xs:complexType><xs:sequence>
<xs:element minOccurs="0" name="GetMessagesResult" nillable="true" type="q2:ArrayOfMessageInfo"/>
</xs:sequence></xs:complexType></xs:element>
</xs:schema>
<xs:schema elementFormDefault="qualified" targetNamespace="@ARRAYS@" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="@ARRAYS@">
<xs:complexType name="ArrayOfstring"><xs:sequence><xs:element minOccurs="0" maxOccurs="unbounded" name="string" nillable="true" type="xs:string"/></xs:sequence></xs:complexType>
<xs:complexType name="ArrayOfint"><xs:sequence><xs:element minOccurs="0" maxOccurs="unbounded" name="int" type="xs:int"/></xs:sequence></xs:complexType>
</xs:schema>
<xs:schema elementFormDefault="qualified" targetNamespace="@MESSAGES@" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="@MESSAGES@">
<xs:complexType name="ArrayOfMessageInfo"><xs:sequence><xs:element minOccurs="0" maxOccurs="unbounded" name="MessageInfo" nillable="true" type="tns:MessageInfo"/></xs:sequence></xs:complexType>
<xs:complexType name="MessageInfo"><xs:sequence>
<xs:element minOccurs="0" name="ActionDateTime" type="xs:dateTime"/>
<xs:element minOccurs="0" name="Content" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="Count" type="xs:int"/>
<xs:element minOccurs="0" name="Description" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="Flash" type="xs:boolean"/>
<xs:element minOccurs="0" name="IsRead" type="xs:boolean"/>
<xs:element minOccurs="0" name="Lang" type="tns:Lang"/>
<xs:element minOccurs="0" name="MessageId" type="xs:int"/>
<xs:element minOccurs="0" name="MessageType" type="tns:MessageType"/>
<xs:element minOccurs="0" name="MoneyIsRefunded" type="xs:boolean"/>
<xs:element minOccurs="0" name="NotSent" type="xs:int"/>
<xs:element minOccurs="0" name="Pages" type="xs:int"/>
<xs:element minOccurs="0" name="Receiver" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="Sender" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="Sent" type="xs:int"/>
<xs:element minOccurs="0" name="Status" type="tns:MessageStatus"/>
<xs:element minOccurs="0" name="Tariff" type="xs:double"/>
<xs:element minOccurs="0" name="Title" nillable="true" type="xs:string"/>
<xs:element minOccurs="0" name="UserId" type="xs:int"/>
</xs:sequence></xs:complexType>
<xs:simpleType name="Lang"><xs:restriction base="xs:string"><xs:enumeration value="FA"/><xs:enumeration value="EN"/></xs:restriction></xs:simpleType>
<xs:simpleType name="MessageType"><xs:restriction base="xs:string"><xs:enumeration value="In"/><xs:enumeration value="Out"/><xs:enumeration value="Schedule"/></xs:restriction></xs:simpleType>
<xs:simpleType name="MessageStatus"><xs:restriction base="xs:string"><xs:enumeration value="Pending"/><xs:enumeration value="Illegal"/><xs:enumeration value="Sending"/><xs:enumeration value="NotApproved"/><xs:enumeration value="Canceled"/><xs:enumeration value="Error"/><xs:enumeration value="NoCredit"/><xs:enumeration value="NotSent"/><xs:enumeration value="WaitForSend"/></xs:restriction></xs:simpleType>
</xs:schema>
)";

// Takes the text by value, so a caller can move a long string in and get it back without a copy.
// The placeholder must not be empty: find would match it at every position and the loop would not
// end.
std::string ReplaceAll(std::string text, std::string_view placeholder, std::string_view value) {
  // The search goes on behind the inserted value, so a value that contains the placeholder is not
  // expanded again. With "a@X@b" and the value "12345", the match at 1 gives "a12345b" and the
  // next search starts at 6. The position is an index, so it stays valid when replace moves the
  // string's storage.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

}  // namespace

// The address is the only input; everything else comes from constants, so the same address gives
// the same text.
std::string Wsdl(const std::string& address) {
  // A std::string rather than the bare constant, so that + with the literals below joins text.
  const std::string contract = kContractName;
  std::string messages;
  std::string operations;
  std::string bindingOperations;
  for (std::string_view operationView : kOperations) {
    // The copy is needed because operator+ of std::string takes no string_view before C++26.
    const std::string operation(operationView);
    // Each message name is used twice, where the message is defined and where the port type refers
    // to it. Building it once keeps the two equal; for GetCredit it ends in
    // "_GetCredit_InputMessage".
    const std::string input = contract + "_" + operation + "_InputMessage";
    const std::string output = contract + "_" + operation + "_OutputMessage";
    // The single part names a whole schema element, not a type. In document/literal style that
    // element is the direct child of the SOAP body, which is where SoapRequest::Parse looks for
    // the operation. The prefix tns is bound to the service namespace at the root of the document.
    messages += "<wsdl:message name=\"" + input + "\"><wsdl:part name=\"parameters\" element=\"tns:" + operation +
                "\"/></wsdl:message>\n";
    messages += "<wsdl:message name=\"" + output + "\"><wsdl:part name=\"parameters\" element=\"tns:" + operation +
                "Response\"/></wsdl:message>\n";
    // Input before output is what makes this a request-response operation in WSDL 1.1; the reverse
    // order would mean that the service speaks first.
    operations += "<wsdl:operation name=\"" + operation + "\"><wsdl:input message=\"tns:" + input +
                  "\"/><wsdl:output message=\"tns:" + output + "\"/></wsdl:operation>\n";
    // The operation name must equal the one in the port type, since a binding is matched to it by
    // name. The action is namespace, contract, "/" and operation run together; no slash is put
    // between namespace and contract, so one stands there only if the namespace ends with it.
    bindingOperations += "<wsdl:operation name=\"" + operation + "\"><soap:operation soapAction=\"" +
                         kServiceNamespace + contract + "/" + operation +
                         "\" style=\"document\"/><wsdl:input><soap:body use=\"literal\"/></wsdl:input>"
                         "<wsdl:output><soap:body use=\"literal\"/></wsdl:output></wsdl:operation>\n";
  }

  // One namespace fills several places and they must agree: @ARRAYS@ is the import, the prefix q1
  // and the target of the second schema, so q1:ArrayOfstring resolves to the type defined there.
  // The values go in unescaped and so must already be valid attribute text.
  std::string schemas = ReplaceAll(std::string(kServiceSchema), "@SERVICE@", kServiceNamespace);
  schemas = ReplaceAll(std::move(schemas), "@ARRAYS@", kArraysNamespace);
  schemas = ReplaceAll(std::move(schemas), "@MESSAGES@", kMessagesNamespace);

  // The first literal is wrapped in std::string because two literals cannot be added. The sections
  // follow the order WSDL 1.1 lays down: types, messages, port type, binding, service. A client
  // follows the names backwards, from the port to the binding "BasicHttpBinding_" plus contract,
  // and from its type to the port type. The address comes from the caller and is therefore
  // escaped: a "&" between query parameters would otherwise break the XML.
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") +
         "<wsdl:definitions name=\"SendService\" targetNamespace=\"" + kServiceNamespace +
         "\" xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
         " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"" + kServiceNamespace + "\">\n" +
         "<wsdl:types>\n" + schemas + "</wsdl:types>\n" + messages +
         "<wsdl:portType name=\"" + contract + "\">\n" + operations + "</wsdl:portType>\n" +
         "<wsdl:binding name=\"BasicHttpBinding_" + contract + "\" type=\"tns:" + contract + "\">\n" +
         "<soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n" + bindingOperations +
         "</wsdl:binding>\n" + "<wsdl:service name=\"SendService\"><wsdl:port name=\"BasicHttpBinding_" + contract +
         "\" binding=\"tns:BasicHttpBinding_" + contract + "\"><soap:address location=\"" + EscapeXml(address) +
         "\"/></wsdl:port></wsdl:service>\n</wsdl:definitions>\n";
}

}  // namespace sandbox
