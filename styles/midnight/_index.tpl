<!DOCTYPE html>
<html>
<head>
<#ENCODING>
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="dark">
<title><#TITLE></title>
<link rel="stylesheet" href="midnight.css">
<link rel="icon" href="midnight-icon.svg" type="image/svg+xml">
</head>
<body>
<header class="mn-bar">
<div class="mn-brand">
<h1 class="mn-name"><#GALLERYNAME></h1>
<p class="mn-title"><#TITLE></p>
</div>
<#NAVIGATION>
</header>
<main class="mn-main">
<table class="mn-grid">
<#SMALIMAGE>
</table>
</main>
<footer class="mn-footer"><#COPYRIGHT></footer>
</body>
</html>
