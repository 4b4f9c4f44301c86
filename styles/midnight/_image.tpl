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
<body class="mn-picture-page">
<header class="mn-bar">
<div class="mn-brand">
<h1 class="mn-name"><a href="index.html"><#GALLERYNAME></a></h1>
<p class="mn-title"><#TITLE></p>
</div>
<#NAVIGATION>
</header>
<main class="mn-stage">
<figure class="mn-figure">
<img class="mn-picture" src="<#IMAGE>" width="<#IMAGEWIDTH>" height="<#IMAGEHEIGHT>" alt="<#PICTURETITLE>">
<figcaption class="mn-caption">
<h2 class="mn-caption-title" data-text="<#PICTURETITLE>"><#PICTURETITLE></h2>
<p class="mn-caption-keywords" data-text="<#KEYWORDS>"><#KEYWORDS></p>
<p class="mn-caption-size"><#IMAGEWIDTH> &times; <#IMAGEHEIGHT> &middot; <#IMAGESIZE></p>
</figcaption>
</figure>
<script>
// The picture is described by its name, or by its file name when it has none.
(function () {
  var picture = document.querySelector(".mn-picture");
  var name = document.querySelector(".mn-caption-title").textContent.trim();
  var file = picture.getAttribute("src").split("/").pop();
  try { file = decodeURIComponent(file); } catch (e) {}
  picture.alt = name || file;
})();
</script>
</main>
</body>
</html>
