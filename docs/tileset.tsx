<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="tileset" tilewidth="64" tileheight="64" spacing="3" margin="3" tilecount="8" columns="4">
 <image source="tileset.png" width="271" height="137"/>
</tileset>
