<td class="mn-cell">
<a class="mn-thumb" href="<#PICTUREPAGE>"><img src="<#SMALPICTURE>" width="<#THUMBNAILWIDTH>" height="<#THUMBNAILHEIGHT>" alt="<#SMALPICTURENAME>" loading="lazy"></a>
<div class="mn-cell-text"><span class="mn-cell-title"><#PICTURETITLE></span><span class="mn-cell-size"><#IMAGESIZE></span></div>
</td>
