<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ErrorText</name>
    <message>
        <source>An error occurred while setting the value of %1.Count</source>
        <translation>An error occurred while setting the value of %1.Count</translation>
    </message>
    <message>
        <source>An unknown error occurred</source>
        <translation>An unknown error occurred</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>List index out of bounds (%1)</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>The line cannot be inserted</source>
        <translation>The line cannot be inserted</translation>
    </message>
    <message>
        <source>The list box (%1) must have the Virtual style for its Count to be set</source>
        <translation>The list box (%1) must have the Virtual style for its Count to be set</translation>
    </message>
</context>
<context>
    <name>TFillReport</name>
    <message>
        <source>taken over</source>
        <translation>taken over</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation>%1 rows</translation>
    </message>
    <message>
        <source>list %1</source>
        <translation>list %1</translation>
    </message>
    <message>
        <source>lines %1%</source>
        <translation>lines %1%</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Generated lines</source>
        <comment>what the list holds, for screen readers</comment>
        <translation>Generated lines</translation>
    </message>
    <message>
        <source>Lines to generate</source>
        <comment>what the entry&apos;s number means, for screen readers</comment>
        <translation>Lines to generate</translation>
    </message>
    <message>
        <source>Fill status</source>
        <comment>what the label tells, for screen readers</comment>
        <translation>Fill status</translation>
    </message>
    <message>
        <source>Generates as many lines as the entry says and fills the list with a copy of each</source>
        <comment>what the lbStandard button does, as its tooltip and for screen readers</comment>
        <translation>Generates as many lines as the entry says and fills the list with a copy of each</translation>
    </message>
    <message>
        <source>Generates as many lines as the entry says and shows them in the list, which keeps only their count and asks for each row it shows</source>
        <comment>what the lbVirtual button does, as its tooltip and for screen readers</comment>
        <translation>Generates as many lines as the entry says and shows them in the list, which keeps only their count and asks for each row it shows</translation>
    </message>
</context>
<context>
    <name>TListBox</name>
    <message>
        <source>row %1 of %2</source>
        <translation>row %1 of %2</translation>
    </message>
</context>
</TS>
