<?xml version="1.0"?>
<xmi:XMI xmi:version="2.1" xmlns:xmi="http://q7r/xmi" xmlns:q7r="http://q7r/metamodel" q7r:format="Standard">
  <q7r:Property xmi:id="id1">
    <IsReadOnly>false</IsReadOnly>
    <IsComposite>false</IsComposite>
    <IsDerived>false</IsDerived>
    <IsDerivedUnion>false</IsDerivedUnion>
    <Class href="http://q7r/metamodel#id117" />
    <IsID>false</IsID>
    <Name>AppliedStereotypeInstance</Name>
    <IsOrdered>false</IsOrdered>
    <IsUnique>true</IsUnique>
    <Lower>0</Lower>
    <Upper>*</Upper>
    <Type href="http://q7r/metamodel#id185" />
  </q7r:Property>
</xmi:XMI>
